// State shared by the platform layer's own sources; nothing outside src/platform includes this.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>

namespace platform {

inline constexpr int kScreenWidth = 512;
inline constexpr int kScreenHeight = 384;

struct Backend {
    bool headless = false;
    bool drawing = true;
    bool initialised = false;
    bool closed = false;

    std::string title = "ぽこたんらん！";
    int iconId = 0;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;    // window mode: the 512 x 384 frame, scaled at the flip
    SDL_Surface* surface = nullptr;  // headless mode: the frame itself
    SDL_GameController* pad = nullptr;

    // Window mode: the window has the keyboard focus; headless: what the caller sets.
    bool windowActive = true;
    std::uint64_t clockStart = 0;   // performance counter at start-up
    int flipIntervalMs = 0;         // the shortest time from one flip to the next
    std::int64_t flipDeadline = 0;  // Milliseconds() before which the next flip does not return
    std::bitset<SDL_NUM_SCANCODES> toggleKeys;  // keys held since they toggled full screen
    // Keys and pad bits that went down since the game last read them: a tap shorter than a
    // frame still reads as down once.
    std::bitset<SDL_NUM_SCANCODES> tappedKeys;
    int tappedPadBits = 0;

    int headlessClock = 0;
    std::array<std::uint8_t, 256> headlessKeys{};
    int headlessPad = 0;

    std::function<void(int)> soundListener;
    std::function<void(const std::string&)> logListener;
};

Backend& State();

// Runs a job on a worker thread. SDL keeps a per-thread error text that a failed decode fills
// in; a thread SDL did not make must hand it back before it ends, or it stays allocated.
template <class Job>
auto RunOnWorker(Job job) {
    return std::async(std::launch::async, [job = std::move(job)] {
        auto result = job();
        SDL_TLSCleanup();
        return result;
    });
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

// Set-up and tear-down steps of the subsystems, called by DxLib_Init / DxLib_End.
void InitGraphics();
void EndGraphics();
void InitAudio();
void EndAudio();
void EndFiles();
void InitLogFont();
void EndLog();
void DrawLogOverlay();
void OpenFirstPad();
void ClosePad(SDL_JoystickID removed);
void LoadPadMappings();

// Whole milliseconds since start-up, by the performance counter: the clock of GetNowCount and
// of the flip's pacing. (SDL's own millisecond count has a two-millisecond tick once a second,
// which would make a flip paced to the millisecond come one millisecond late.)
std::int64_t Milliseconds();

// The window: opening it, showing the frame, full screen, focus and pacing.
void CreateWindowRenderer();
void ComposeWindow();  // the frame scaled into the window's picture, drawn but not yet shown
void PaceFlip();
void ShowWindow();
void HandleWindowEvent(const SDL_WindowEvent& event);
void HandleWindowKey(const SDL_KeyboardEvent& event);
void HideWindowKeys(char* keyStateBuf);  // the full-screen keys never reach the game

// Remembers a key or pad button that went down, for the next read of the keyboard or pad.
void LatchKey(const SDL_KeyboardEvent& event);
void LatchPadButton(const SDL_ControllerButtonEvent& event);

int DirectInputCodeFromSdl(SDL_Scancode scancode);  // 0 when the key has no scan code

}  // namespace platform
