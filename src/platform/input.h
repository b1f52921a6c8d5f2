// Keyboard by DirectInput scan code, and joypad 1.
#pragma once

constexpr int DX_INPUT_PAD1 = 1;

// Fills 256 bytes, one per DirectInput scan code: 1 while the key is down, else 0.
int GetHitKeyStateAll(char* keyStateBuf);

// Joypad 1 (no keyboard mixed in): bit 0 down, 1 left, 2 right, 3 up, 4 + k pad button k.
// 0 when no pad is connected.
int GetJoypadInputState(int inputType);

// Pad buttons in slot order: slot 4 + k is kPadButtonNames[k].
inline constexpr int kPadButtonCount = 12;
extern const char* const kPadButtonNames[kPadButtonCount];
