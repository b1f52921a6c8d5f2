#include "platform/log_font.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

constexpr Glyph kGlyphs[] = {
#include "platform/log_font.inc"
};

}  // namespace

std::span<const Glyph> LogGlyphs() { return kGlyphs; }

char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xfffd;
    }
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3f);
    i += static_cast<std::size_t>(length);
    return code;
}

std::size_t GlyphIndex(char32_t code) {
    const auto* end = std::end(kGlyphs);
    const auto* found = std::lower_bound(std::begin(kGlyphs), end, code,
                                         [](const Glyph& g, char32_t c) { return g.code < c; });
    if (found == end || found->code != code) return GlyphIndex(U'?');
    return static_cast<std::size_t>(found - std::begin(kGlyphs));
}

int TextWidth(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();)
        width += kGlyphs[GlyphIndex(NextCodePoint(text, i))].width;
    return width;
}

}  // namespace platform
