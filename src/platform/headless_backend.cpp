// The headless modes: no window and no sound device; the clock moves only when told to, and the
// keyboard and pad report what the caller sets. The headless mode draws the frame into an
// offscreen picture with the same drawing code; the rules-only mode has no frame at all.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>

#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/headless.h"

using platform::State;

namespace {

class HeadlessMode : public platform::Backend {
  public:
    // Sounds are still decoded (to check them and to know their lengths), on a device that
    // plays nothing.
    bool StartSdl() override {
        clock = 0;
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(0) == 0) return true;
        SDL_Log("cannot start SDL: %s", SDL_GetError());
        return false;
    }

    SDL_Renderer* CreateFrameRenderer() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        return surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }

    void DestroyFrame() override {
        if (State().renderer) SDL_DestroyRenderer(State().renderer);
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
    }

    void PumpEvents() override {}
    int Clock() override { return clock; }
    void Wait(int milliseconds) override { clock += std::max(milliseconds, 0); }

    void ReadKeys(char* keyStateBuf) override { std::copy(keys.begin(), keys.end(), keyStateBuf); }

    int ReadPad() override { return pad; }

    // The picture must be complete for its readers.
    void ShowFrame() override { SDL_RenderFlush(State().renderer); }

    bool PlaysSound() const override { return false; }
    bool SeedsRandomFromClock() const override { return false; }
    bool RulesOnly() const override { return false; }

    SDL_Surface* surface = nullptr;  // the frame itself
    int clock = 0;
    std::array<std::uint8_t, 256> keys{};
    int pad = 0;
};

// The game's rules and nothing else: no SDL at all, no frame, no decoder. A picture or a sound
// loaded is only looked for; drawing and flipping do nothing.
class RulesOnlyMode final : public HeadlessMode {
  public:
    bool StartSdl() override {
        clock = 0;
        return true;
    }
    SDL_Renderer* CreateFrameRenderer() override { return nullptr; }
    void DestroyFrame() override {}
    void ShowFrame() override {}
    bool RulesOnly() const override { return true; }
};

HeadlessMode& headlessDrawing() {
    static HeadlessMode mode;
    return mode;
}

HeadlessMode& rulesOnly() {
    static RulesOnlyMode mode;
    return mode;
}

// The headless mode in use, whose clock, keys and pad the caller sets.
HeadlessMode& headless() { return State().mode == &rulesOnly() ? rulesOnly() : headlessDrawing(); }

}  // namespace

platform::Backend& platform::HeadlessBackend() { return headlessDrawing(); }

void SetHeadlessMode(bool headless) {
    State().mode = headless ? &platform::HeadlessBackend() : &platform::WindowBackend();
}
void SetRulesOnlyMode() { State().mode = &rulesOnly(); }
void HeadlessAdvanceClock(int milliseconds) { headless().clock += milliseconds; }
void HeadlessSetKeyboard(const std::array<std::uint8_t, 256>& keysDown) {
    headless().keys = keysDown;
}
void HeadlessSetJoypad(int bits) { headless().pad = bits; }
void HeadlessSetWindowActive(bool active) { State().windowActive = active; }
void HeadlessSetDrawing(bool enabled) { State().drawing = enabled; }

std::uint32_t HeadlessPixel(int x, int y) {
    const SDL_Surface* surface = headless().surface;
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    return platform::PixelRow(surface, y)[x];
}

bool HeadlessSavePng(const std::string& path) {
    SDL_Surface* surface = headless().surface;
    return surface && IMG_SavePNG(surface, path.c_str()) == 0;
}
