// The window mode's window: its size, the scaled frame, full screen, focus and the pacing of
// the flip.
#include <SDL2/SDL_image.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/window_math.h"

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Milliseconds;
using platform::State;

namespace {

WindowSize UsableDesktop() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {kScreenWidth, kScreenHeight};
    return {usable.w, usable.h};
}

void SetWindowIcon(SDL_Window* window) {
    constexpr int kGameIcon = 101;
    if (State().iconId != kGameIcon) return;
    if (SDL_Surface* icon = IMG_Load("icon.png")) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

SDL_Window* OpenWindow() {
    const WindowSize size = OpeningWindowSize(UsableDesktop(), 1.0);
    SDL_Window* window =
        SDL_CreateWindow(State().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) SDL_Log("cannot open the window: %s", SDL_GetError());
    return window;
}

// On a high-DPI display the window has more pixels than screen coordinates; it is sized again
// so that the frame gets the largest whole multiple of the display's own pixels.
void FitHighDpiDisplay() {
    auto& state = State();
    int points = 0;
    int pixels = 0;
    SDL_GetWindowSize(state.window, &points, nullptr);
    SDL_GetRendererOutputSize(state.renderer, &pixels, nullptr);
    if (points <= 0 || pixels <= points) return;
    const WindowSize size =
        OpeningWindowSize(UsableDesktop(), static_cast<double>(pixels) / points);
    SDL_SetWindowSize(state.window, size.width, size.height);
    SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Vsync paces only a display of about 60 Hz; on any other the timer alone keeps the game's
// frame, and waiting for the retrace as well would make frames uneven.
void ChooseVsync() {
    auto& state = State();
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(state.window);
    const bool wanted = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                        VsyncPacesAt(mode.refresh_rate);
    if (!wanted || SDL_RenderSetVSync(state.renderer, 1) != 0)
        SDL_RenderSetVSync(state.renderer, 0);
}

// True on a Linux machine without a graphics processor's device node, where OpenGL would be
// drawn by the processor anyway (Mesa's llvmpipe): it takes a couple of hundred milliseconds to
// start and several times the processor time of SDL's own software renderer for every frame.
// A renderer the player names in SDL_RENDER_DRIVER is left to SDL.
bool OpenGlWouldBeSoftware() {
#ifdef __linux__
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return false;
    }
    return !fs::exists("/dev/nvidia0", error);
#else
    return false;
#endif
}

// The software renderer draws into the window's own pixels, shown with shared memory, rather
// than through an OpenGL texture.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    if (OpenGlWouldBeSoftware()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
            return renderer;
    }
    if (SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE))
        return renderer;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void CreateFrameTexture() {
    auto& state = State();
    state.frame = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
    if (state.frame) {
        SDL_SetTextureScaleMode(state.frame, SDL_ScaleModeNearest);
        SDL_SetRenderTarget(state.renderer, state.frame);
    } else {
        // No render targets: draw straight into the window, scaled by the renderer.
        SDL_RenderSetLogicalSize(state.renderer, kScreenWidth, kScreenHeight);
        SDL_RenderSetIntegerScale(state.renderer, SDL_TRUE);
    }
}

void ToggleFullscreen() {
    SDL_Window* window = State().window;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        printfDx("cannot switch full screen: %s\n", SDL_GetError());
    }
}

// The performance counter's value at which the millisecond count reaches `milliseconds`.
Uint64 CounterAt(std::int64_t milliseconds) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const auto ms = static_cast<Uint64>(milliseconds);
    return State().clockStart + ms / 1000 * frequency + (ms % 1000 * frequency + 999) / 1000;
}

// Sleeps until the millisecond count reaches the deadline. True when it woke within the
// deadline's millisecond (a sleep ends a little late, typically a tenth of a millisecond);
// false when it was already past or woke later than that.
bool WaitUntil(std::int64_t deadline) {
    const Uint64 target = CounterAt(deadline);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= target) return false;
    std::this_thread::sleep_for(std::chrono::nanoseconds((target - now) * 1000000000 / frequency));
    return SDL_GetPerformanceCounter() < target + frequency / 1000;
}

bool IsEnter(SDL_Scancode key) {
    return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

namespace platform {

void CreateWindowRenderer() {
    auto& state = State();
    state.window = OpenWindow();
    if (!state.window) return;
    SetWindowIcon(state.window);
    state.renderer = CreateRenderer(state.window);
    if (!state.renderer) {
        SDL_Log("cannot draw into the window: %s", SDL_GetError());
        return;
    }
    FitHighDpiDisplay();
    ChooseVsync();
    CreateFrameTexture();
}

void ComposeWindow() {
    auto& state = State();
    if (state.frame) {
        SDL_SetRenderTarget(state.renderer, nullptr);
        SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
        SDL_RenderClear(state.renderer);
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(state.renderer, &width, &height);
        const FrameRect place = PresentRect(width, height);
        const SDL_Rect target{place.x, place.y, place.width, place.height};
        SDL_RenderCopy(state.renderer, state.frame, nullptr, &target);
    }
    SDL_RenderFlush(state.renderer);
}

void ShowWindow() {
    auto& state = State();
    SDL_RenderPresent(state.renderer);
    if (state.frame) SDL_SetRenderTarget(state.renderer, state.frame);
}

void PaceFlip() {
    auto& state = State();
    if (state.flipIntervalMs <= 0) return;
    const bool onTime = Milliseconds() < state.flipDeadline && WaitUntil(state.flipDeadline);
    state.flipDeadline =
        NextFlipDeadline(state.flipDeadline, Milliseconds(), onTime, state.flipIntervalMs);
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: State().windowActive = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: State().windowActive = true; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ChooseVsync(); break;
        default: break;
    }
}

// F11 and Alt+Enter switch between the window and borderless full screen.
void HandleWindowKey(const SDL_KeyboardEvent& event) {
    auto& state = State();
    const SDL_Scancode key = event.keysym.scancode;
    if (event.type == SDL_KEYUP) {
        state.toggleKeys.reset(key);
        return;
    }
    const bool toggles = key == SDL_SCANCODE_F11 || (IsEnter(key) && (event.keysym.mod & KMOD_ALT));
    if (!toggles || event.repeat) return;
    state.toggleKeys.set(key);
    ToggleFullscreen();
}

void HideWindowKeys(char* keyStateBuf) {
    keyStateBuf[DirectInputCodeFromSdl(SDL_SCANCODE_F11)] = 0;
    const auto& held = State().toggleKeys;
    for (std::size_t key = 0; key < held.size(); ++key) {
        if (held[key]) keyStateBuf[DirectInputCodeFromSdl(static_cast<SDL_Scancode>(key))] = 0;
    }
}

}  // namespace platform
