#include "platform/keycodes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/backend.h"

namespace {

struct KeyEntry {
    KeyName key;
    SDL_Scancode scancode;
};

// Every key of a PC keyboard with its DirectInput scan code and the SDL key it comes from.
constexpr KeyEntry kKeys[] = {
    {{"ESCAPE", 0x01}, SDL_SCANCODE_ESCAPE},
    {{"1", 0x02}, SDL_SCANCODE_1},
    {{"2", 0x03}, SDL_SCANCODE_2},
    {{"3", 0x04}, SDL_SCANCODE_3},
    {{"4", 0x05}, SDL_SCANCODE_4},
    {{"5", 0x06}, SDL_SCANCODE_5},
    {{"6", 0x07}, SDL_SCANCODE_6},
    {{"7", 0x08}, SDL_SCANCODE_7},
    {{"8", 0x09}, SDL_SCANCODE_8},
    {{"9", 0x0A}, SDL_SCANCODE_9},
    {{"0", 0x0B}, SDL_SCANCODE_0},
    {{"MINUS", 0x0C}, SDL_SCANCODE_MINUS},
    {{"EQUALS", 0x0D}, SDL_SCANCODE_EQUALS},
    {{"BACKSPACE", 0x0E}, SDL_SCANCODE_BACKSPACE},
    {{"TAB", 0x0F}, SDL_SCANCODE_TAB},
    {{"Q", 0x10}, SDL_SCANCODE_Q},
    {{"W", 0x11}, SDL_SCANCODE_W},
    {{"E", 0x12}, SDL_SCANCODE_E},
    {{"R", 0x13}, SDL_SCANCODE_R},
    {{"T", 0x14}, SDL_SCANCODE_T},
    {{"Y", 0x15}, SDL_SCANCODE_Y},
    {{"U", 0x16}, SDL_SCANCODE_U},
    {{"I", 0x17}, SDL_SCANCODE_I},
    {{"O", 0x18}, SDL_SCANCODE_O},
    {{"P", 0x19}, SDL_SCANCODE_P},
    {{"LBRACKET", 0x1A}, SDL_SCANCODE_LEFTBRACKET},
    {{"RBRACKET", 0x1B}, SDL_SCANCODE_RIGHTBRACKET},
    {{"RETURN", 0x1C}, SDL_SCANCODE_RETURN},
    {{"LCONTROL", 0x1D}, SDL_SCANCODE_LCTRL},
    {{"A", 0x1E}, SDL_SCANCODE_A},
    {{"S", 0x1F}, SDL_SCANCODE_S},
    {{"D", 0x20}, SDL_SCANCODE_D},
    {{"F", 0x21}, SDL_SCANCODE_F},
    {{"G", 0x22}, SDL_SCANCODE_G},
    {{"H", 0x23}, SDL_SCANCODE_H},
    {{"J", 0x24}, SDL_SCANCODE_J},
    {{"K", 0x25}, SDL_SCANCODE_K},
    {{"L", 0x26}, SDL_SCANCODE_L},
    {{"SEMICOLON", 0x27}, SDL_SCANCODE_SEMICOLON},
    {{"APOSTROPHE", 0x28}, SDL_SCANCODE_APOSTROPHE},
    {{"GRAVE", 0x29}, SDL_SCANCODE_GRAVE},
    {{"LSHIFT", 0x2A}, SDL_SCANCODE_LSHIFT},
    {{"BACKSLASH", 0x2B}, SDL_SCANCODE_BACKSLASH},
    {{"Z", 0x2C}, SDL_SCANCODE_Z},
    {{"X", 0x2D}, SDL_SCANCODE_X},
    {{"C", 0x2E}, SDL_SCANCODE_C},
    {{"V", 0x2F}, SDL_SCANCODE_V},
    {{"B", 0x30}, SDL_SCANCODE_B},
    {{"N", 0x31}, SDL_SCANCODE_N},
    {{"M", 0x32}, SDL_SCANCODE_M},
    {{"COMMA", 0x33}, SDL_SCANCODE_COMMA},
    {{"PERIOD", 0x34}, SDL_SCANCODE_PERIOD},
    {{"SLASH", 0x35}, SDL_SCANCODE_SLASH},
    {{"RSHIFT", 0x36}, SDL_SCANCODE_RSHIFT},
    {{"MULTIPLY", 0x37}, SDL_SCANCODE_KP_MULTIPLY},
    {{"LALT", 0x38}, SDL_SCANCODE_LALT},
    {{"SPACE", 0x39}, SDL_SCANCODE_SPACE},
    {{"CAPSLOCK", 0x3A}, SDL_SCANCODE_CAPSLOCK},
    {{"F1", 0x3B}, SDL_SCANCODE_F1},
    {{"F2", 0x3C}, SDL_SCANCODE_F2},
    {{"F3", 0x3D}, SDL_SCANCODE_F3},
    {{"F4", 0x3E}, SDL_SCANCODE_F4},
    {{"F5", 0x3F}, SDL_SCANCODE_F5},
    {{"F6", 0x40}, SDL_SCANCODE_F6},
    {{"F7", 0x41}, SDL_SCANCODE_F7},
    {{"F8", 0x42}, SDL_SCANCODE_F8},
    {{"F9", 0x43}, SDL_SCANCODE_F9},
    {{"F10", 0x44}, SDL_SCANCODE_F10},
    {{"NUMLOCK", 0x45}, SDL_SCANCODE_NUMLOCKCLEAR},
    {{"SCROLLLOCK", 0x46}, SDL_SCANCODE_SCROLLLOCK},
    {{"NUMPAD7", 0x47}, SDL_SCANCODE_KP_7},
    {{"NUMPAD8", 0x48}, SDL_SCANCODE_KP_8},
    {{"NUMPAD9", 0x49}, SDL_SCANCODE_KP_9},
    {{"SUBTRACT", 0x4A}, SDL_SCANCODE_KP_MINUS},
    {{"NUMPAD4", 0x4B}, SDL_SCANCODE_KP_4},
    {{"NUMPAD5", 0x4C}, SDL_SCANCODE_KP_5},
    {{"NUMPAD6", 0x4D}, SDL_SCANCODE_KP_6},
    {{"ADD", 0x4E}, SDL_SCANCODE_KP_PLUS},
    {{"NUMPAD1", 0x4F}, SDL_SCANCODE_KP_1},
    {{"NUMPAD2", 0x50}, SDL_SCANCODE_KP_2},
    {{"NUMPAD3", 0x51}, SDL_SCANCODE_KP_3},
    {{"NUMPAD0", 0x52}, SDL_SCANCODE_KP_0},
    {{"DECIMAL", 0x53}, SDL_SCANCODE_KP_PERIOD},
    {{"OEM_102", 0x56}, SDL_SCANCODE_NONUSBACKSLASH},
    {{"F11", 0x57}, SDL_SCANCODE_F11},
    {{"F12", 0x58}, SDL_SCANCODE_F12},
    {{"F13", 0x64}, SDL_SCANCODE_F13},
    {{"F14", 0x65}, SDL_SCANCODE_F14},
    {{"F15", 0x66}, SDL_SCANCODE_F15},
    {{"KANA", 0x70}, SDL_SCANCODE_INTERNATIONAL2},
    {{"ABNT_C1", 0x73}, SDL_SCANCODE_INTERNATIONAL1},
    {{"CONVERT", 0x79}, SDL_SCANCODE_INTERNATIONAL4},
    {{"NOCONVERT", 0x7B}, SDL_SCANCODE_INTERNATIONAL5},
    {{"YEN", 0x7D}, SDL_SCANCODE_INTERNATIONAL3},
    {{"NUMPADEQUALS", 0x8D}, SDL_SCANCODE_KP_EQUALS},
    {{"PREVTRACK", 0x90}, SDL_SCANCODE_AUDIOPREV},
    {{"NEXTTRACK", 0x99}, SDL_SCANCODE_AUDIONEXT},
    {{"NUMPADENTER", 0x9C}, SDL_SCANCODE_KP_ENTER},
    {{"RCONTROL", 0x9D}, SDL_SCANCODE_RCTRL},
    {{"MUTE", 0xA0}, SDL_SCANCODE_AUDIOMUTE},
    {{"CALCULATOR", 0xA1}, SDL_SCANCODE_CALCULATOR},
    {{"PLAYPAUSE", 0xA2}, SDL_SCANCODE_AUDIOPLAY},
    {{"MEDIASTOP", 0xA4}, SDL_SCANCODE_AUDIOSTOP},
    {{"VOLUMEDOWN", 0xAE}, SDL_SCANCODE_VOLUMEDOWN},
    {{"VOLUMEUP", 0xB0}, SDL_SCANCODE_VOLUMEUP},
    {{"WEBHOME", 0xB2}, SDL_SCANCODE_AC_HOME},
    {{"NUMPADCOMMA", 0xB3}, SDL_SCANCODE_KP_COMMA},
    {{"DIVIDE", 0xB5}, SDL_SCANCODE_KP_DIVIDE},
    {{"SYSRQ", 0xB7}, SDL_SCANCODE_PRINTSCREEN},
    {{"RALT", 0xB8}, SDL_SCANCODE_RALT},
    {{"PAUSE", 0xC5}, SDL_SCANCODE_PAUSE},
    {{"HOME", 0xC7}, SDL_SCANCODE_HOME},
    {{"UP", 0xC8}, SDL_SCANCODE_UP},
    {{"PAGEUP", 0xC9}, SDL_SCANCODE_PAGEUP},
    {{"LEFT", 0xCB}, SDL_SCANCODE_LEFT},
    {{"RIGHT", 0xCD}, SDL_SCANCODE_RIGHT},
    {{"END", 0xCF}, SDL_SCANCODE_END},
    {{"DOWN", 0xD0}, SDL_SCANCODE_DOWN},
    {{"PAGEDOWN", 0xD1}, SDL_SCANCODE_PAGEDOWN},
    {{"INSERT", 0xD2}, SDL_SCANCODE_INSERT},
    {{"DELETE", 0xD3}, SDL_SCANCODE_DELETE},
    {{"LWIN", 0xDB}, SDL_SCANCODE_LGUI},
    {{"RWIN", 0xDC}, SDL_SCANCODE_RGUI},
    {{"APPS", 0xDD}, SDL_SCANCODE_APPLICATION},
    {{"POWER", 0xDE}, SDL_SCANCODE_POWER},
    {{"SLEEP", 0xDF}, SDL_SCANCODE_SLEEP},
    {{"WEBSEARCH", 0xE5}, SDL_SCANCODE_AC_SEARCH},
    {{"WEBFAVORITES", 0xE6}, SDL_SCANCODE_AC_BOOKMARKS},
    {{"WEBREFRESH", 0xE7}, SDL_SCANCODE_AC_REFRESH},
    {{"WEBSTOP", 0xE8}, SDL_SCANCODE_AC_STOP},
    {{"WEBFORWARD", 0xE9}, SDL_SCANCODE_AC_FORWARD},
    {{"WEBBACK", 0xEA}, SDL_SCANCODE_AC_BACK},
    {{"MYCOMPUTER", 0xEB}, SDL_SCANCODE_COMPUTER},
    {{"MAIL", 0xEC}, SDL_SCANCODE_MAIL},
    {{"MEDIASELECT", 0xED}, SDL_SCANCODE_MEDIASELECT},
};

constexpr auto kNames = [] {
    std::array<KeyName, std::size(kKeys)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kKeys[i].key;
    return names;
}();

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const KeyName> KeyNames() { return kNames; }

int KeyCodeFromName(std::string_view name) {
    for (const KeyName& key : kNames) {
        if (SameName(key.name, name)) return key.code;
    }
    return -1;
}

const char* KeyNameFromCode(int code) {
    for (const KeyName& key : kNames) {
        if (key.code == code) return key.name;
    }
    return nullptr;
}

namespace platform {

int DirectInputCodeFromSdl(SDL_Scancode scancode) {
    static const auto table = [] {
        std::array<std::uint8_t, SDL_NUM_SCANCODES> codes{};
        for (const KeyEntry& entry : kKeys) {
            codes[static_cast<std::size_t>(entry.scancode)] =
                static_cast<std::uint8_t>(entry.key.code);
        }
        return codes;
    }();
    const auto index = static_cast<std::size_t>(scancode);
    return index < table.size() ? table[index] : 0;
}

}  // namespace platform
