// The window mode: a real window and its events, the frame scaled into it, full screen,
// focus, the pacing of the flip, the keyboard and the pad, and the sound device.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/flip_pacer.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/pad.h"
#include "platform/system.h"
#include "platform/window_math.h"

using platform::State;

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Texture* frame = nullptr;  // the 512 x 384 frame, scaled at the flip
    platform::FlipPacer pacer;
    bool hidden = false;      // minimised or hidden: nothing is drawn and the frames slow down
    bool catchingUp = false;  // this frame's step is taken unseen, at once
    std::bitset<SDL_NUM_SCANCODES> toggleKeys;  // keys held since they toggled full screen
    // Keys that went down since the game last read them: a tap shorter than a frame still
    // reads as down once.
    std::bitset<SDL_NUM_SCANCODES> tappedKeys;
    int pacedFor = -1;  // the frame interval the retrace was last chosen for
};

// The retrace shows a frame every 16.7 ms: it may pace only the game's own 16 ms frames, never
// the longer ones of a slower game.
constexpr int kRetraceFrameMs = 16;

Window& window() {
    static Window state;
    return state;
}

// A desktop's window is sized by the desktop's room; a page's canvas is the frame's size, and
// the page scales it.
#ifndef __EMSCRIPTEN__
WindowSize UsableDesktop() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {kFrameWidth, kFrameHeight};
    return {usable.w, usable.h};
}

// On a high-DPI display the window has more pixels than screen coordinates; it is sized again
// so that the frame gets the largest whole multiple of the display's own pixels.
void FitHighDpiDisplay(SDL_Renderer* renderer) {
    SDL_Window* win = window().window;
    int points = 0;
    int pixels = 0;
    SDL_GetWindowSize(win, &points, nullptr);
    SDL_GetRendererOutputSize(renderer, &pixels, nullptr);
    if (points <= 0 || pixels <= points) return;
    const WindowSize size =
        OpeningWindowSize(UsableDesktop(), static_cast<double>(pixels) / points);
    SDL_SetWindowSize(win, size.width, size.height);
    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}
#endif

void SetWindowIcon(SDL_Window* window) {
    constexpr int kGameIcon = 101;
    if (State().iconId != kGameIcon) return;
    if (SDL_Surface* icon = IMG_Load("icon.png")) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// In a web page the window is the page's canvas, exactly the frame's size: the page scales it
// by whole multiples, and a test reads the frame's pixels back from it.
SDL_Window* OpenWindow() {
#ifdef __EMSCRIPTEN__
    const WindowSize size{kFrameWidth, kFrameHeight};
    const Uint32 flags = 0;
#else
    const WindowSize size = OpeningWindowSize(UsableDesktop(), 1.0);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    SDL_Window* window = SDL_CreateWindow(State().title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!window) SDL_Log("cannot open the window: %s", SDL_GetError());
    return window;
}

// Vsync paces only a display of about 60 Hz; on any other the timer alone keeps the game's
// frame, and waiting for the retrace as well would make frames uneven.
// The flips then also check that the retrace keeps the display's pace.
void ChooseVsync() {
    SDL_Renderer* renderer = State().renderer;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window().window);
    const int refreshHz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    window().pacedFor = State().flipIntervalMs;
    const bool ownPace = State().flipIntervalMs == kRetraceFrameMs;
    if (ownPace && VsyncPacesAt(refreshHz) && SDL_RenderSetVSync(renderer, 1) == 0) {
        window().pacer.RetraceOn(refreshHz);  // said once it has kept its pace for a second
        return;
    }
    SDL_RenderSetVSync(renderer, 0);
    window().pacer.RetraceOff();
    SDL_Log("pacing: the timer, a frame every %d ms (the display reports %d Hz)",
            State().flipIntervalMs, refreshHz);
}

bool IsWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "wayland";
}

// A web page draws with the same software renderer as the simulator, so its frames are the
// simulator's own pixels, and puts them on its canvas.
// So does a Linux machine without a graphics processor's device node, where OpenGL would be
// drawn by the processor anyway (Mesa's llvmpipe): it takes a couple of hundred milliseconds to
// start and several times the processor time of SDL's own software renderer for every frame.
// A renderer the player names in SDL_RENDER_DRIVER is left to SDL.
bool DrawsInSoftware() {
#if defined(__EMSCRIPTEN__)
    return true;
#elif defined(__linux__)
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
    if (DrawsInSoftware()) {
        // X11 shows the window's own pixels through shared memory; Wayland has no such
        // framebuffer in SDL, which then shows them through a streaming texture of its own.
        if (!IsWayland()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
            return renderer;
    }
    if (SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE))
        return renderer;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void CreateFrameTexture(SDL_Renderer* renderer) {
    SDL_Texture*& frame = window().frame;
    frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              kFrameWidth, kFrameHeight);
    if (frame) {
        SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
        SDL_SetRenderTarget(renderer, frame);
    } else {
        // No render targets: draw straight into the window, scaled by the renderer.
        SDL_RenderSetLogicalSize(renderer, kFrameWidth, kFrameHeight);
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    }
}

void ToggleFullscreen() {
    SDL_Window* win = window().window;
    const bool full = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        printfDx("cannot switch full screen: %s\n", SDL_GetError());
    }
}

// Full screen as asked, when it is not so already.
void FollowFullScreen(bool full) {
    SDL_Window* win = window().window;
    const bool now = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (now != full) ToggleFullscreen();
}

bool IsEnter(SDL_Scancode key) {
    return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
}

// The frame scaled into the window's picture, drawn but not yet shown.
void ComposeWindow(SDL_Renderer* renderer) {
    if (SDL_Texture* frame = window().frame) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const FrameRect place = PresentRect(width, height);
        const SDL_Rect target{place.x, place.y, place.width, place.height};
        SDL_RenderCopy(renderer, frame, nullptr, &target);
    }
    SDL_RenderFlush(renderer);
}

// Minimised or hidden, the window shows nothing; seen again, its frames start afresh.
void SetHidden(bool hidden) {
    auto& win = window();
    if (win.hidden && !hidden) win.pacer.Restart();
    win.hidden = hidden;
}

// A window hidden (a web page's tab put away) counts as one that lost the focus. A loss and a
// return between two frames still reads as lost once, so the run pauses.
void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            State().windowActive = false;
            State().focusLostSinceRead = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            State().windowActive = false;
            State().focusLostSinceRead = true;
            SetHidden(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: State().windowActive = true; break;
        case SDL_WINDOWEVENT_SHOWN:
            State().windowActive = true;
            SetHidden(false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED: SetHidden(false); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ChooseVsync(); break;
        default: break;
    }
}

// Whether the retrace paces the flips from now on, as the pacer asks.
void FollowRetraceChange(SDL_Renderer* renderer, platform::RetraceChange change) {
    if (change == platform::RetraceChange::kTurnOff) SDL_RenderSetVSync(renderer, 0);
    if (change == platform::RetraceChange::kTurnOn && SDL_RenderSetVSync(renderer, 1) != 0)
        window().pacer.RetraceOff();
}

// F11 and Alt+Enter switch between the window and borderless full screen; a key that toggled
// it is not a game key until it is let go.
void HandleKey(const SDL_KeyboardEvent& event) {
    auto& keys = window();
    const SDL_Scancode key = event.keysym.scancode;
    if (event.type == SDL_KEYUP) {
        keys.toggleKeys.reset(key);
        return;
    }
    if (event.repeat) return;
    const bool toggles = key == SDL_SCANCODE_F11 || (IsEnter(key) && (event.keysym.mod & KMOD_ALT));
    if (toggles) {
        keys.toggleKeys.set(key);
        ToggleFullscreen();
    } else if (!keys.toggleKeys[key]) {
        keys.tappedKeys.set(key);
    }
}

// In a web page Escape belongs to the browser too: it leaves full screen.
void HideWindowKeys(char* keyStateBuf) {
    keyStateBuf[platform::DirectInputCodeFromSdl(SDL_SCANCODE_F11)] = 0;
#ifdef __EMSCRIPTEN__
    keyStateBuf[platform::DirectInputCodeFromSdl(SDL_SCANCODE_ESCAPE)] = 0;
#endif
    const auto& held = window().toggleKeys;
    for (std::size_t key = 0; key < held.size(); ++key) {
        if (held[key])
            keyStateBuf[platform::DirectInputCodeFromSdl(static_cast<SDL_Scancode>(key))] = 0;
    }
}

// SDL falls back to drivers that show nothing (offscreen, dummy) when it finds no display;
// the game would then run unseen for ever. They are used only when SDL_VIDEODRIVER names them.
bool HasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && std::string(asked).find(name) != std::string::npos) return true;
    const auto value = [](const char* variable) {
        const char* v = SDL_getenv(variable);
        return v ? "'" + std::string(v) + "'" : std::string("not set");
    };
    SDL_Log(
        "no display found: DISPLAY is %s and WAYLAND_DISPLAY is %s, and neither gives a "
        "window; start the game on a desktop (or set SDL_VIDEODRIVER=%s to run it unseen)",
        value("DISPLAY").c_str(), value("WAYLAND_DISPLAY").c_str(), name.c_str());
    return false;
}

// The flips' pacing interval. A web page never sleeps: the browser's refreshes pace it.
int PacedInterval() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    return State().flipIntervalMs;
#endif
}

class WindowMode final : public platform::Backend {
  public:
    bool StartSdl() override {
        window().pacer.Start();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            SDL_Log("cannot start SDL: %s", SDL_GetError());
            return false;
        }
        if (HasDisplay()) return true;
        SDL_Quit();
        return false;
    }

    SDL_Renderer* CreateFrameRenderer() override {
        SDL_Window*& win = window().window;
        win = OpenWindow();
        if (!win) return nullptr;
        SetWindowIcon(win);
        SDL_Renderer* renderer = CreateRenderer(win);
        if (!renderer) {
            SDL_Log("cannot draw into the window: %s", SDL_GetError());
            return nullptr;
        }
        State().renderer = renderer;
#ifndef __EMSCRIPTEN__  // a page is shown at the browser's refresh, at the size the page sets
        FitHighDpiDisplay(renderer);
        ChooseVsync();
#endif
        CreateFrameTexture(renderer);
        platform::OpenFirstPad();
        return renderer;
    }

    void DestroyFrame() override {
        auto& win = window();
        platform::CloseAllPads();
        if (win.frame) SDL_DestroyTexture(win.frame);
        if (State().renderer) SDL_DestroyRenderer(State().renderer);
        if (win.window) SDL_DestroyWindow(win.window);
        win.frame = nullptr;
        win.window = nullptr;
    }

    // A frame that is not to be shown (the game's steps catching up with their clock, or a
    // hidden window) draws nothing; a hidden window's frames wait for an event up to a tenth of
    // a second, so that it costs next to nothing.
    void PumpEvents() override {
        auto& win = window();
        bool shown = false;
#ifndef __EMSCRIPTEN__
        if (win.pacedFor != State().flipIntervalMs && State().renderer) ChooseVsync();
#endif
        if (!win.hidden) {
            shown = win.pacer.BeginFrame(PacedInterval(), State().lateInput);
        } else {
            WaitWhileHidden();
        }
        PollEvents();
        State().drawing = shown && !win.hidden;
        win.catchingUp = !shown && !win.hidden;
    }

    void WaitWhileHidden() {
#ifndef __EMSCRIPTEN__  // a page's hidden tab is not refreshed at all
        constexpr int kHiddenFrameMs = 100;
        SDL_WaitEventTimeout(nullptr, kHiddenFrameMs);
#endif
    }

    void PollEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT: State().closed = true; break;
                case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: HandleKey(event.key); break;
                case SDL_CONTROLLERBUTTONDOWN: platform::LatchPadButton(event.cbutton); break;
                case SDL_CONTROLLERDEVICEADDED: platform::OpenFirstPad(); break;
                case SDL_CONTROLLERDEVICEREMOVED: platform::ClosePad(event.cdevice.which); break;
                default: break;
            }
        }
    }

    // The counter wraps after 2^31 ms, as the frame pacing expects.
    int Clock() override { return static_cast<int>(window().pacer.Milliseconds() & 0x7fffffff); }

    // A step taken unseen to catch up with the steps' clock goes on to the next at once.
    void Wait(int milliseconds) override {
        if (milliseconds > 0 && !window().catchingUp) SDL_Delay(static_cast<Uint32>(milliseconds));
    }

    void ReadKeys(char* keyStateBuf) override {
        std::fill(keyStateBuf, keyStateBuf + 256, 0);
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        auto& tapped = window().tappedKeys;
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!keys[scancode] && !tapped[static_cast<std::size_t>(scancode)]) continue;
            const int code = platform::DirectInputCodeFromSdl(static_cast<SDL_Scancode>(scancode));
            if (code != 0) keyStateBuf[code] = 1;
        }
        tapped.reset();
        HideWindowKeys(keyStateBuf);
    }

    int ReadPad() override { return platform::ReadPadBits(); }

    // The window's picture is finished first and shown after the wait, so every frame reaches
    // the display on its deadline however long it took to draw.
    void ShowFrame() override {
        SDL_Renderer* renderer = State().renderer;
        ComposeWindow(renderer);
        window().pacer.WaitForDeadline(PacedInterval());
        SDL_RenderPresent(renderer);
        FollowRetraceChange(renderer, window().pacer.Presented());
        if (window().frame) SDL_SetRenderTarget(renderer, window().frame);
    }

    bool PlaysSound() const override { return true; }
    bool SeedsRandomFromClock() const override { return true; }
    bool RulesOnly() const override { return false; }
};

}  // namespace

platform::Backend& platform::WindowBackend() {
    static WindowMode mode;
    return mode;
}

int SetWindowScale(int scale) {
#ifndef __EMSCRIPTEN__
    SDL_Window* win = window().window;
    if (!win) return -1;
    const WindowSize largest = OpeningWindowSize(UsableDesktop(), 1.0);
    const int most = std::max(1, largest.width / kFrameWidth);
    const int times = scale <= 0 ? most : std::min(scale, most);
    SDL_SetWindowSize(win, kFrameWidth * times, kFrameHeight * times);
    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return times;
#else
    (void)scale;
    return -1;
#endif
}

int SetFullScreen(bool full) {
    if (!window().window) return -1;
    FollowFullScreen(full);
    return 0;
}
