// State shared by the platform layer's own sources; nothing outside src/platform includes this.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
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

    int headlessClock = 0;
    std::array<std::uint8_t, 256> headlessKeys{};
    int headlessPad = 0;

    std::function<void(int)> soundListener;
    std::function<void(const std::string&)> logListener;
};

Backend& State();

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

int DirectInputCodeFromSdl(SDL_Scancode scancode);  // 0 when the key has no scan code

}  // namespace platform
