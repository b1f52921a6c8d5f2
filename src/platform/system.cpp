#include "platform/system.h"

#include <ctime>
#include <random>

#include "platform/backend.h"
#include "platform/headless.h"

namespace platform {

Backend& State() {
    static Backend backend;
    return backend;
}

std::int64_t Milliseconds() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 elapsed = SDL_GetPerformanceCounter() - State().clockStart;
    return static_cast<std::int64_t>(elapsed / frequency * 1000 +
                                     elapsed % frequency * 1000 / frequency);
}

}  // namespace platform

using platform::State;

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(1);
    return generator;
}

bool InitSdl() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (State().headless) {
        // Sounds are still decoded (to check them and to know their lengths), on a device that
        // plays nothing.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return SDL_Init(0) == 0;
    }
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) == 0;
}

}  // namespace

int ChangeWindowMode(int) { return 0; }
int SetGraphMode(int, int, int, int) { return 0; }

int SetMainWindowText(const char* utf8Title) {
    State().title = utf8Title;
    if (State().window) SDL_SetWindowTitle(State().window, utf8Title);
    return 0;
}

int SetWindowIconID(int iconId) {
    State().iconId = iconId;
    return 0;
}

int SetFrameInterval(int milliseconds) {
    State().flipIntervalMs = milliseconds;
    return 0;
}

int DxLib_Init() {
    auto& state = State();
    if (state.initialised) return 0;
    if (!InitSdl()) {
        SDL_Log("cannot start SDL: %s", SDL_GetError());
        return -1;
    }
    state.closed = false;
    state.headlessClock = 0;
    state.clockStart = SDL_GetPerformanceCounter();
    state.flipDeadline = 0;
    if (!state.headless) Generator().seed(static_cast<unsigned>(std::time(nullptr)));
    platform::InitGraphics();
    if (!state.renderer) {
        SDL_Quit();
        return -1;
    }
    platform::InitLogFont();
    platform::InitAudio();
    platform::LoadPadMappings();
    if (!state.headless) platform::OpenFirstPad();
    state.initialised = true;
    return 0;
}

int DxLib_End() {
    auto& state = State();
    if (!state.initialised) return 0;
    platform::EndAudio();
    platform::EndFiles();
    platform::EndLog();
    platform::EndGraphics();
    if (state.pad) SDL_GameControllerClose(state.pad);
    state.pad = nullptr;
    SDL_Quit();
    state.initialised = false;
    return 0;
}

int SetDrawScreen(int screen) { return screen == DX_SCREEN_BACK ? 0 : -1; }

int ProcessMessage() {
    auto& state = State();
    if (!state.headless) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT: state.closed = true; break;
                case SDL_WINDOWEVENT: platform::HandleWindowEvent(event.window); break;
                case SDL_KEYDOWN:
                    platform::HandleWindowKey(event.key);
                    platform::LatchKey(event.key);
                    break;
                case SDL_KEYUP: platform::HandleWindowKey(event.key); break;
                case SDL_CONTROLLERBUTTONDOWN: platform::LatchPadButton(event.cbutton); break;
                case SDL_CONTROLLERDEVICEADDED: platform::OpenFirstPad(); break;
                case SDL_CONTROLLERDEVICEREMOVED: platform::ClosePad(event.cdevice.which); break;
                default: break;
            }
        }
    }
    return state.closed ? -1 : 0;
}

int GetWindowActiveFlag() { return State().windowActive ? 1 : 0; }

int GetNowCount(int) {
    if (State().headless) return State().headlessClock;
    // The counter wraps after 2^31 ms, as the frame pacing expects.
    return static_cast<int>(platform::Milliseconds() & 0x7fffffff);
}

void Sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    if (State().headless) {
        State().headlessClock += milliseconds;
        return;
    }
    SDL_Delay(static_cast<Uint32>(milliseconds));
}

int GetRand(int max) {
    const std::uint32_t value = Generator()();
    if (max < 0) return 0;
    return static_cast<int>(value % (static_cast<std::uint64_t>(max) + 1));
}

void SRand(unsigned seed) { Generator().seed(seed); }

void SetHeadlessMode(bool headless) { State().headless = headless; }
bool IsHeadlessMode() { return State().headless; }
void HeadlessAdvanceClock(int milliseconds) { State().headlessClock += milliseconds; }
void HeadlessSetKeyboard(const std::array<std::uint8_t, 256>& keysDown) {
    State().headlessKeys = keysDown;
}
void HeadlessSetJoypad(int bits) { State().headlessPad = bits; }
void HeadlessRequestClose() { State().closed = true; }
void HeadlessSetWindowActive(bool active) { State().windowActive = active; }
void HeadlessSetDrawing(bool enabled) { State().drawing = enabled; }
void SetSoundStartListener(std::function<void(int)> listener) {
    State().soundListener = std::move(listener);
}
void SetLogListener(std::function<void(const std::string&)> listener) {
    State().logListener = std::move(listener);
}
