// Window set-up, the message pump, time and random numbers.
#pragma once

#include <cstdint>
#include <string>

constexpr int DX_SCREEN_BACK = -2;

// Settings taken before DxLib_Init; their results are informational only.
int ChangeWindowMode(int windowed);
int SetGraphMode(int width, int height, int colorBits, int refreshRate);
int SetMainWindowText(const char* utf8Title);
int SetWindowIconID(int iconId);  // icon 101 is the file "icon.png" in the game's folder
// The window mode's flip returns no sooner than this many milliseconds after the previous
// one, whatever the display; 0 (the start value) sets no floor.
int SetFrameInterval(int milliseconds);
// With a frame interval, the window mode starts each frame (its events, the keys it reads)
// as late before the flip's deadline as the recent frames' work allows, rather than as soon as
// the frame loop goes on: a key answers sooner. On at start; off is for measuring the difference.
int SetLateInput(int late);

int DxLib_Init();  // 0 on success, -1 when the window (or the headless frame) cannot be made
int DxLib_End();
int SetDrawScreen(int screen);  // only DX_SCREEN_BACK is supported

// The window's size: that whole multiple of 512 x 384 (0: the largest that fits the desktop,
// as it opens); the times it got, or -1 without a desktop window (headless, a web page).
int SetWindowScale(int scale);
// Full screen on or off, as F11 switches it; -1 without a window.
int SetFullScreen(bool full);
// Pumps window and device events: 0 while running, -1 once the window has been closed.
// F11 and Alt+Enter switch between the window and borderless full screen here.
int ProcessMessage();

// 1 while the window has the keyboard focus, 0 after another window took it (or the window was
// hidden); changes only in ProcessMessage. Focus lost and back since the last call still gives
// 0 once.
int GetWindowActiveFlag();

// The player's locale: the first set of LC_ALL, LC_MESSAGES and LANG, as the C library takes
// them (in a web page, "ja" or "en" by the browser's first preferred language); "" when none.
std::string SystemLocale();

int GetNowCount(int useRdtsc = 0);  // milliseconds since start-up
void Sleep(int milliseconds);

// 0..max inclusive, from a 32-bit Mersenne Twister: gen() % (max + 1). The window mode seeds it
// from the clock at start-up; a replay seeds it with SRand.
int GetRand(int max);
void SRand(unsigned seed);
// Where the generator stands: its seed and how many numbers were drawn since. Setting a position
// draws the same numbers from there on as the generator did from it.
struct RandomPosition {
    std::uint32_t seed = 1;
    std::uint64_t draws = 0;
    bool operator==(const RandomPosition&) const = default;
};
RandomPosition GetRandomPosition();
void SetRandomPosition(const RandomPosition& position);
