// Hold counters of every key and joypad slot, refreshed once a frame before any object acts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/button_map.h"

inline constexpr int kKeyEscape = 1;  // scan code of Escape, read directly by the frame loop
inline constexpr int kKeyM = 0x32;    // M mutes, unless a button has it

extern int keyCount[kKeyCodes];  // frames each key has been down, counting this one
extern int padCount[kPadSlots];  // the same for joypad slots, with the buttons' keys merged in
extern int buttonPad[kButtonCount];
extern int buttonKey[kButtonCount];
// Whether the window has the keyboard focus: taken with the keys, once a frame. A run pauses
// while it is false, as if the pause button were pressed.
extern bool windowActive;

void SetDefaultButtonMap();
void UseButtonMap(const ButtonMap& map);  // a map that ParseButtonMap gave or would give
ButtonMap CurrentButtonMap();
// Reads configsave.dat; a missing file gives the defaults silently, an unusable one gives the
// defaults with a message on the log.
void LoadButtonMap();
// Writes the map in use to configsave.dat, replaced in one step; false with the reason.
bool SaveButtonMap(std::string* why = nullptr);

// While the options screen waits for the key a button is to get, Escape and M are keys like the
// others: they neither end the game nor mute, and the screen says why they cannot be buttons.
extern bool capturingKey;

// Whether a run goes on (not held, not counting down): there Space jumps, elsewhere it decides.
// The frame loop sets it before the keys are read.
extern bool runGoing;

// The keys, with the extra keys the player's map leaves free as their buttons' (not while a
// key is awaited for a button, nor with Alt held); also takes windowActive.
void UpdateKeyCounters();
void UpdatePadCounters();

// What the game's objects take of a frame's input, as a replay keeps it: which of the eight
// buttons' keys are down (bit b for buttonKey[b]), the slots held on the pad or the touch
// screen, and the focus.
struct FrameInput {
    std::uint8_t buttonKeys = 0;
    std::uint16_t slots = 0;
    bool focused = true;
    bool operator==(const FrameInput&) const = default;
};
// The input the counters took last.
FrameInput LastFrameInput();
// Both updates from a replayed frame instead of the keyboard, the pad and the window: the keys
// that are no button's (Escape, M) are still read from the keyboard.
void UpdateCountersFrom(const FrameInput& input);

// The counters a replay starts from: the buttons' keys' and every slot's.
struct InputCounters {
    std::array<int, kButtonCount> buttonKeys{};
    std::array<int, kPadSlots> slots{};
    bool operator==(const InputCounters&) const = default;
};
InputCounters SaveCounters();
void RestoreCounters(const InputCounters& counters);

// The counter of a joypad slot; no value (and a message) for a slot outside 0..15.
std::optional<int> CheckPad(int slot);

// Pressed this frame: the button's counter is exactly 1.
bool ButtonPressed(Button button);
