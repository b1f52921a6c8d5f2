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

// Keys people try beyond the player's map, and a tap or click on the web page's frame, which
// acts as Space: each is a button while the player's map gives the key to no button, and not
// while Alt is held (Alt+Enter switches full screen).
inline constexpr int kKeyReturn = 0x1C;
inline constexpr int kKeyLeftAlt = 0x38;
inline constexpr int kKeyRightAlt = 0xB8;
inline constexpr int kKeyNumpadEnter = 0x9C;
inline constexpr int kKeySpace = 0x39;
struct ExtraKey {
    int key;         // DirectInput scan code
    Button inMenus;  // on the title, in the menus and while a run is held
    Button inRun;    // while a run goes on
};
inline constexpr ExtraKey kExtraKeys[] = {
    {kKeyReturn, BUTTON_Z, BUTTON_Z},
    {kKeyNumpadEnter, BUTTON_Z, BUTTON_Z},
    {kKeySpace, BUTTON_Z, BUTTON_UP},
};
// The button the extra key gives with that map; kButtonCount when it gives none (the map has
// the key for a button, or it is no extra key).
Button ExtraKeyButton(const ButtonMap& map, int key, bool inRun);
// The button a tap or click on the web page's frame gives: Space's, whatever the map.
Button FrameTapButton(bool inRun);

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
