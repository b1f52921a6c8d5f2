// The button map: which key and which joypad slot each logical button listens to, and its
// 64-byte file form (eight slots, then eight scan codes, little-endian int32 each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum Button {
    BUTTON_LEFT,
    BUTTON_RIGHT,
    BUTTON_UP,    // jump; menu up
    BUTTON_DOWN,  // slide; menu down
    BUTTON_Z,     // decide
    BUTTON_X,     // back
    BUTTON_C,     // pause
    BUTTON_A,
    kButtonCount
};

inline constexpr int kPadSlots = 16;
inline constexpr int kKeyCodes = 256;
inline constexpr std::size_t kButtonMapBytes = 64;

struct ButtonMap {
    std::array<int, kButtonCount> pad;  // joypad slot 0..15 of each button
    std::array<int, kButtonCount> key;  // DirectInput scan code 0..255 of each button
    bool operator==(const ButtonMap&) const = default;
};

ButtonMap DefaultButtonMap();

// A joypad slot's name: "down", "left", "right", "up", then the pad's buttons ("START", "A"...);
// "?" outside 0..15.
std::string PadSlotName(int slot);

// Why a file cannot be used, or the map it holds.
struct ButtonMapParse {
    std::optional<ButtonMap> map;
    std::string problem;
};
ButtonMapParse ParseButtonMap(std::span<const std::uint8_t> bytes);
// The map in the file at `path` (its first 64 bytes): no map and no problem when there is no
// file or it cannot be read; no map and the problem when it cannot be used, a folder in its
// place included.
ButtonMapParse ReadButtonMapFile(const char* path);
std::array<std::uint8_t, kButtonMapBytes> EncodeButtonMap(const ButtonMap& map);
