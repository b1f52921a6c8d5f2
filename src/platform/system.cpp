#include "platform/system.h"

#include <cstdlib>
#include <ctime>
#include <random>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/log_overlay.h"
#include "platform/pad.h"

namespace platform {

Shared& State() {
    static Shared shared;
    return shared;
}

}  // namespace platform

using platform::State;

namespace {

// The generator and where it stands: the seed it was given and the numbers drawn since, which
// is all a replay needs to put it back in the same place.
struct Random {
    std::mt19937 generator{1};
    RandomPosition position{1, 0};
};

Random& Generator() {
    static Random random;
    return random;
}

}  // namespace

int ChangeWindowMode(int) { return 0; }

// The frame is always 512 x 384 and 32-bit; the colour depth and rate asked for are accepted
// and ignored.
int SetGraphMode(int width, int height, int, int) {
    return width == kFrameWidth && height == kFrameHeight ? 0 : -1;
}

int SetMainWindowText(const char* utf8Title) {
    State().title = utf8Title;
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

int SetLateInput(int late) {
    State().lateInput = late != 0;
    return 0;
}

int DxLib_Init() {
    auto& state = State();
    if (state.initialised) return 0;
    platform::SendSdlLogToConsole();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!state.mode->StartSdl()) return -1;
    state.closed = false;
    if (state.mode->SeedsRandomFromClock()) SRand(static_cast<unsigned>(std::time(nullptr)));
    platform::InitGraphics();
    if (!state.renderer && !state.mode->RulesOnly()) {
        SDL_Quit();
        return -1;
    }
    if (state.renderer) platform::InitLogOverlay();
    platform::InitAudio();
    platform::LoadPadMappings();
    state.initialised = true;
    return 0;
}

int DxLib_End() {
    auto& state = State();
    if (!state.initialised) return 0;
    platform::EndAudio();
    platform::EndFiles();
    clsDx();
    platform::EndLogOverlay();
    platform::EndGraphics();
    SDL_Quit();
    state.initialised = false;
    return 0;
}

int SetDrawScreen(int screen) { return screen == DX_SCREEN_BACK ? 0 : -1; }

int ProcessMessage() {
    State().mode->PumpEvents();
    return State().closed ? -1 : 0;
}

int GetWindowActiveFlag() {
    auto& state = State();
    const bool active = state.windowActive && !state.focusLostSinceRead;
    state.focusLostSinceRead = false;
    return active ? 1 : 0;
}

int GetNowCount(int) { return State().mode->Clock(); }

void Sleep(int milliseconds) { State().mode->Wait(milliseconds); }

std::string SystemLocale() {
#ifdef __EMSCRIPTEN__
    // The browser's first preferred language, told apart only as Japanese or not.
    const int japanese = EM_ASM_INT({
        const first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
        return first.toLowerCase().split("-")[0] == "ja" ? 1 : 0;
    });
    return japanese ? "ja" : "en";
#else
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
#endif
}

int GetRand(int max) {
    auto& random = Generator();
    const std::uint32_t value = random.generator();
    ++random.position.draws;
    if (max < 0) return 0;
    return static_cast<int>(value % (static_cast<std::uint64_t>(max) + 1));
}

void SRand(unsigned seed) { SetRandomPosition({seed, 0}); }

RandomPosition GetRandomPosition() { return Generator().position; }

void SetRandomPosition(const RandomPosition& position) {
    auto& random = Generator();
    random.generator.seed(position.seed);
    random.generator.discard(position.draws);
    random.position = position;
}

void SetSoundStartListener(std::function<void(int)> listener) {
    State().soundListener = std::move(listener);
}
void SetLogListener(std::function<void(const std::string&)> listener) {
    State().logListener = std::move(listener);
}
