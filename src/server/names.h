// A player's name as the boards show it: 1 to 16 characters after NFC, each a letter (with its
// marks), a digit, a space or punctuation of any script. Control, format (the bidirectional
// controls and the invisible joiners among them), unassigned and private-use characters, symbols
// and other separators are refused, as are a name that starts or ends with a space and invalid
// UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kLongestName = 16;  // characters (code points) after NFC

struct NameCheck {
    std::optional<std::string> name;  // NFC, UTF-8
    std::string problem;              // why not, in a sentence
};

NameCheck CheckName(std::string_view utf8);
