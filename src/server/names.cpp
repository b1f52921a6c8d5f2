/*
 * Decides whether a player's name can be shown and returns its NFC form. The raw bytes are first
 * bounded and checked as UTF-8, then normalised with ICU. The code points of the result are then
 * counted and checked one by one, and the first and last are tested for spaces. Every refusal is a
 * NameCheck with no name and a one-sentence problem, built by Refused; an accepted name leaves the
 * problem empty.
 */
#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace {

// Before NFC: room for every character of a long name written out in its parts.
constexpr std::size_t kLongestNameBytes = 256;

NameCheck Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

bool ValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT sets c to a negative value on an ill-formed or truncated sequence, such as a
        // lone continuation byte.
        if (c < 0) return false;
    }
    return true;
}

bool Allowed(UChar32 c, bool afterBase) {
    switch (u_charType(c)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_SPACE_SEPARATOR:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_CONNECTOR_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION: return true;
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK: return afterBase;  // a mark belongs to a letter or digit
        default: return false;
    }
}

bool IsBase(UChar32 c) { return u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC); }

}  // namespace

NameCheck CheckName(std::string_view utf8) {
    // This test comes first so the int32 casts below stay in range. The limit is on bytes before
    // NFC, so decomposed input still fits; for example, e followed by U+0301 is two code points
    // that NFC joins into one.
    if (utf8.size() > kLongestNameBytes) return Refused("the name is too long");
    if (!ValidUtf8(utf8)) return Refused("the name is not valid UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return Refused("names cannot be checked on this server");
    const icu::UnicodeString text =
        nfc->normalize(icu::UnicodeString::fromUTF8(
                           icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size()))),
                       status);
    if (U_FAILURE(status)) return Refused("the name cannot be normalised");
    const std::int32_t characters = text.countChar32();
    if (characters == 0) return Refused("the name is empty");
    if (characters > kLongestName) {
        return Refused("the name has " + std::to_string(characters) + " characters; at most " +
                       std::to_string(kLongestName) + " fit on the boards");
    }
    bool afterBase = false;
    for (std::int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 c = text.char32At(at);
        if (!Allowed(c, afterBase)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return Refused(std::string("the name holds a character that names cannot have (") +
                           code + ")");
        }
        // Only a character that is not a mark updates afterBase, so several marks may follow one
        // letter. A mark after a space or punctuation is refused because IsBase is false for
        // those.
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) afterBase = IsBase(c);
    }
    // The text is known to be non-empty here. Leading and trailing spaces pass Allowed, so only
    // this test refuses them.
    if (u_isUWhiteSpace(text.char32At(0)) || u_isUWhiteSpace(text.char32At(text.length() - 1)))
        return Refused("the name starts or ends with a space");
    std::string normalised;
    text.toUTF8String(normalised);
    return {normalised, ""};
}
