// Names of the keyboard keys by DirectInput scan code.
#pragma once

#include <span>
#include <string_view>

struct KeyName {
    const char* name;  // upper case, e.g. "Z", "UP", "LSHIFT", "NUMPAD5"
    int code;          // DirectInput scan code, 0..255
};

std::span<const KeyName> KeyNames();
int KeyCodeFromName(std::string_view name);  // -1 for an unknown name (case-insensitive)
const char* KeyNameFromCode(int code);       // nullptr when the code has no name
