// Hold counters of every key and joypad slot, refreshed once a frame before any object acts.
#pragma once

#include <optional>

#include "common/button_map.h"

inline constexpr int kKeyEscape = 1;  // scan code of Escape, read directly by the frame loop

extern int keyCount[kKeyCodes];  // frames each key has been down, counting this one
extern int padCount[kPadSlots];  // the same for joypad slots, with the buttons' keys merged in
extern int buttonPad[kButtonCount];
extern int buttonKey[kButtonCount];
// Whether the window has the keyboard focus: taken with the keys, once a frame. A run pauses
// while it is false, as if the pause button were pressed.
extern bool windowActive;

void SetDefaultButtonMap();
// Reads configsave.dat; a missing file gives the defaults silently, an unusable one gives the
// defaults with a message on the log.
void LoadButtonMap();

void UpdateKeyCounters();  // also takes windowActive
void UpdatePadCounters();

// The counter of a joypad slot; no value (and a message) for a slot outside 0..15.
std::optional<int> CheckPad(int slot);

// Pressed this frame: the button's counter is exactly 1.
bool ButtonPressed(Button button);
