// Drawing the game's words from its glyph sheet (文字.png), which assets/pictures/glyphs.py
// draws from the text tables: no font of the system is used. A glyph is white with a dark
// outline, tinted by the colour it is drawn in.
#pragma once

#include <cstddef>
#include <string_view>

struct Glyph {
    char32_t code;
    int width;  // pixels the pen moves on
};
#include "common/glyphs.inc"

extern int glyphHandles[kGlyphCount];

enum class TextAlign { kLeft, kCentre, kRight };

struct TextColour {
    int red = 255;
    int green = 255;
    int blue = 255;
};

// The glyph of a character, or nothing when the sheet has none (it is drawn as "?").
const Glyph* FindGlyph(char32_t code);
// The next character of UTF-8 text from `at`, which moves past it; U+FFFD for a broken byte.
char32_t NextCharacter(std::string_view text, std::size_t& at);
// Width in pixels at 1x.
int TextWidth(std::string_view text);
// Draws the text with its top at y, at x by the alignment, in the colour and the opacity
// (0..255) given, at a whole multiple of its size.
void DrawGameText(int x, int y, std::string_view text, TextAlign align = TextAlign::kLeft,
                  TextColour colour = {}, int opacity = 255, int scale = 1);
inline constexpr int kTextHeight = kGlyphCellHeight;
