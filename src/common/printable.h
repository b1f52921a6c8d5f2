// Text from a file a player may have damaged, made safe to show on a terminal and in the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes as they may be printed: printable ASCII and well-formed UTF-8 letters as they are;
// control characters, the invisible ones that reorder or hide text, and bytes that are no UTF-8
// as \xNN (a byte) or \u{XXXX} (a character). At most `longest` characters are kept, then "…".
std::string PrintableText(std::string_view bytes, std::size_t longest);
