// The platform layer's inside; nothing outside src/platform includes this. The window mode and
// the headless modes are backends behind one interface; the drawing, the sounds, the log and
// the files are shared by all.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>

namespace platform {

// What the two modes each do their own way.
class Backend {
  public:
    virtual ~Backend() = default;
    // SDL's subsystems, then the renderer every frame is drawn with; nullptr when it cannot be
    // made.
    virtual bool StartSdl() = 0;
    virtual SDL_Renderer* CreateFrameRenderer() = 0;
    virtual void DestroyFrame() = 0;  // what CreateFrameRenderer made, renderer included
    virtual void PumpEvents() = 0;
    virtual int Clock() = 0;  // milliseconds since start-up, wrapping after 2^31
    virtual void Wait(int milliseconds) = 0;
    virtual void ReadKeys(char* keyStateBuf) = 0;  // 256 bytes, by DirectInput scan code
    virtual int ReadPad() = 0;                     // joypad 1's bits
    virtual void ShowFrame() = 0;                  // the finished frame to the display
    virtual bool PlaysSound() const = 0;           // false: sounds are only kept track of
    virtual bool SeedsRandomFromClock() const = 0;
    // No frame, no decoder: files are only looked for and nothing is drawn.
    virtual bool RulesOnly() const = 0;
};

Backend& WindowBackend();
Backend& HeadlessBackend();

// What both modes share: the mode in use, what the game set before start-up, the frame's
// renderer and the listeners of replays.
struct Shared {
    Backend* mode = &WindowBackend();
    bool drawing = true;
    bool initialised = false;
    bool closed = false;
    bool windowActive = true;  // the window has the keyboard focus
    bool focusLostSinceRead = false;

    std::string title = "ぽこたんらん！";
    int iconId = 0;
    int flipIntervalMs = 0;  // the shortest time from one flip to the next
    bool lateInput = true;   // see SetLateInput

    SDL_Renderer* renderer = nullptr;

    std::function<void(int)> soundListener;
    std::function<void(const std::string&)> logListener;
};

Shared& State();

// Runs a job on a worker thread. SDL keeps a per-thread error text that a failed decode fills
// in; a thread SDL did not make must hand it back before it ends, or it stays allocated.
// In a web page there are no threads: the job runs on the one thread when its result is first
// needed.
template <class Job>
auto RunOnWorker(Job job) {
#ifdef __EMSCRIPTEN__
    return std::async(std::launch::deferred, std::move(job));
#else
    return std::async(std::launch::async, [job = std::move(job)] {
        auto result = job();
        SDL_TLSCleanup();
        return result;
    });
#endif
}

// The pixels of row y of a 32-bit surface. The offset is computed wide: a picture file can be
// replaced by one of any size, and y times the row length must not overflow an int.
inline Uint32* PixelRow(SDL_Surface* surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
}
inline const Uint32* PixelRow(const SDL_Surface* surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

// Set-up and tear-down steps of the shared parts, called by DxLib_Init / DxLib_End.
void InitGraphics();
void EndGraphics();
void InitAudio();
void EndAudio();
void EndFiles();

int DirectInputCodeFromSdl(SDL_Scancode scancode);  // 0 when the key has no scan code

}  // namespace platform
