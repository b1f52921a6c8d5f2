// The headless modes of the platform layer: no window and no audio device; the frame is drawn
// into an offscreen picture with the same drawing code (or not at all, rules only), the clock
// advances only when told to, and the keyboard and pad report what the caller sets. Tests and the
// simulator use it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

void SetHeadlessMode(bool headless);  // before DxLib_Init
// Instead, before DxLib_Init: headless with the game's rules alone, for verifying a run. There is
// no frame and no sound device; loading a picture or a sound only checks that its file is there
// (so every handle is the same as in the other modes), drawing does nothing, and the pixels read
// as 0. The clock, keys and pad are set as below.
void SetRulesOnlyMode();

void HeadlessAdvanceClock(int milliseconds);
void HeadlessSetKeyboard(const std::array<std::uint8_t, 256>& keysDown);
void HeadlessSetJoypad(int bits);
void HeadlessSetWindowActive(bool active);  // what GetWindowActiveFlag reports; true at first

// Skips the pixels only: every call still validates its handle and changes the same state.
void HeadlessSetDrawing(bool enabled);

std::uint32_t HeadlessPixel(int x, int y);  // 0xAARRGGBB of the last frame
bool HeadlessSavePng(const std::string& path);

// Observers for replays: every started sound and every logged text.
void SetSoundStartListener(std::function<void(int handle)> listener);
void SetLogListener(std::function<void(const std::string& text)> listener);
