#include "common/text_draw.h"

#include <algorithm>

#include "platform/graphics.h"

int glyphHandles[kGlyphCount];

namespace {

constexpr char32_t kBroken = 0xFFFD;

int CellOf(const Glyph* glyph) { return static_cast<int>(glyph - kGlyphs); }

const Glyph* GlyphOrMark(char32_t code) {
    const Glyph* glyph = FindGlyph(code);
    return glyph ? glyph : FindGlyph(U'?');
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char first) {
    if (first < 0x80) return 1;
    if ((first & 0xE0) == 0xC0) return 2;
    if ((first & 0xF0) == 0xE0) return 3;
    if ((first & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

const Glyph* FindGlyph(char32_t code) {
    const auto* end = std::end(kGlyphs);
    const auto* found = std::lower_bound(std::begin(kGlyphs), end, code,
                                         [](const Glyph& g, char32_t c) { return g.code < c; });
    return found != end && found->code == code ? found : nullptr;
}

char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto first = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(first);
    if (length == 0 || at + length > text.size()) {
        ++at;
        return kBroken;
    }
    char32_t code = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kBroken;
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += length;
    return code;
}

int TextWidth(std::string_view text) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();)
        width += GlyphOrMark(NextCharacter(text, at))->width;
    return width;
}

void DrawGameText(int x, int y, std::string_view text, TextAlign align, TextColour colour,
                  int opacity, int scale) {
    if (!FrameDrawn()) return;
    if (align == TextAlign::kCentre) x -= TextWidth(text) * scale / 2;
    if (align == TextAlign::kRight) x -= TextWidth(text) * scale;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, opacity);
    SetDrawBright(colour.red, colour.green, colour.blue);
    for (std::size_t at = 0; at < text.size();) {
        const Glyph* glyph = GlyphOrMark(NextCharacter(text, at));
        const float centreX =
            static_cast<float>(x) + static_cast<float>(kGlyphCellWidth * scale) / 2;
        const float centreY =
            static_cast<float>(y) + static_cast<float>(kGlyphCellHeight * scale) / 2;
        DrawRotaGraphF(centreX, centreY, scale, 0.0, glyphHandles[CellOf(glyph)], 1);
        x += glyph->width * scale;
    }
    SetDrawBright(255, 255, 255);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
