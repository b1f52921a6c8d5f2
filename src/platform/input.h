// Keyboard by DirectInput scan code, joypad 1, and a touch screen's on-screen buttons.
#pragma once

constexpr int DX_INPUT_PAD1 = 1;

// Fills 256 bytes, one per DirectInput scan code: 1 while the key is down, else 0.
int GetHitKeyStateAll(char* keyStateBuf);

// Joypad 1 (no keyboard mixed in): bit 0 down, 1 left, 2 right, 3 up, 4 + k pad button k.
// 0 when no pad is connected.
int GetJoypadInputState(int inputType);

// The buttons held on a touch screen's on-screen controls: bit b is the game's button b, as the
// page that shows the controls numbers them. A button pressed and released between two reads
// still reads as held once.
inline constexpr int kTouchButtonCount = 8;
int GetTouchInputState();
// The page's report of one on-screen button going down or up; other numbers are ignored.
void SetTouchButton(int button, bool held);

// Pad buttons in slot order: slot 4 + k is kPadButtonNames[k].
inline constexpr int kPadButtonCount = 12;
extern const char* const kPadButtonNames[kPadButtonCount];
