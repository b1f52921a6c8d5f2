#include "common/printable.h"

#include <cstdio>

namespace {

// The character starting at `bytes[at]` and its length in bytes; a length of 0 when the bytes
// there are no well-formed UTF-8 (a stray continuation byte, an overlong form, a surrogate, a
// sequence cut short or past U+10FFFF).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > bytes.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length};
}

// Letters and signs a terminal shows as themselves: not the controls (C0, DEL, C1), nor the
// zero-width and direction marks, line separators and embeddings that change how the text
// around them reads.
bool ShownAsItIs(char32_t code) {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
    const struct {
        char32_t first, last;
    } kHidden[] = {{0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF}};
    for (const auto& range : kHidden) {
        if (code >= range.first && code <= range.last) return false;
    }
    return true;
}

}  // namespace

std::string PrintableText(std::string_view bytes, std::size_t longest) {
    std::string text;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < bytes.size(); ++kept) {
        if (kept == longest) return text + "…";
        const Decoded decoded = DecodeUtf8(bytes, at);
        char escape[16];
        if (decoded.length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(bytes[at]));
            text += escape;
            ++at;
            continue;
        }
        if (ShownAsItIs(decoded.code)) {
            text.append(bytes.substr(at, decoded.length));
        } else if (decoded.code < 0x80) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(decoded.code));
            text += escape;
        } else {
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(decoded.code));
            text += escape;
        }
        at += decoded.length;
    }
    return text;
}
