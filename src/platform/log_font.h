// The message log's glyphs, from GNU Unifont: which glyph shows a character and how wide a text
// is. The log measures its lines with them, the overlay draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

inline constexpr int kGlyphHeight = 16;  // the height of a line of the log

struct Glyph {
    char32_t code;
    int width;
    std::uint16_t rows[kGlyphHeight];  // the leftmost pixel in bit 15
};

std::span<const Glyph> LogGlyphs();  // in the order of their code points

// Decodes one UTF-8 character at text[i] and moves i past it; a broken byte reads as U+FFFD.
char32_t NextCodePoint(const std::string& text, std::size_t& i);
// The glyph of a character in LogGlyphs(); characters the font does not hold show as '?'.
std::size_t GlyphIndex(char32_t code);
int TextWidth(const std::string& text);

}  // namespace platform
