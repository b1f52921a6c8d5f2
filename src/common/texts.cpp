/*
 * Holds each language's texts as written and, built once on first use, an array of them indexed by
 * id, so Tr and TextIn are a single lookup. The id names and box widths come from the same
 * POKOTAN_TEXTS list as the enum, so they line up with it by position. Filled puts words into "{}"
 * holes from left to right, and KeyLabel turns a scan code into the name the player sees.
 */
#include "common/texts.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/keycodes.h"

// Every one-argument Tr reads this, so changing it switches all the texts drawn after that.
Language shownLanguage = Language::kJapanese;

namespace {

const TextEntry kJapanese[] = {
#include "common/texts_ja.inc"
};
const TextEntry kEnglish[] = {
#include "common/texts_en.inc"
};

struct TextKind {
    const char* name;
    int width;
};
constexpr TextKind kKinds[] = {
#define POKOTAN_TEXT_KIND(id, width) {#id, width},
    POKOTAN_TEXTS(POKOTAN_TEXT_KIND)
#undef POKOTAN_TEXT_KIND
};

// Each language's texts by id; an id a table lacks reads as "" (the tests find it first).
using TextTable = std::array<const char*, kTextCount>;
TextTable Indexed(std::span<const TextEntry> entries) {
    TextTable table;
    table.fill("");
    // A later entry with the same id overwrites an earlier one.
    for (const TextEntry& entry : entries) table[static_cast<std::size_t>(entry.id)] = entry.text;
    return table;
}

// The function-local statics build each table on its first call, not at start-up. Any language
// other than Japanese reads the English table.
const TextTable& TableOf(Language language) {
    static const TextTable japanese = Indexed(kJapanese);
    static const TextTable english = Indexed(kEnglish);
    return language == Language::kJapanese ? japanese : english;
}

}  // namespace

std::span<const TextEntry> TextEntries(Language language) {
    if (language == Language::kJapanese) return kJapanese;
    return kEnglish;
}

const char* TextIn(Language language, TextId id) {
    return TableOf(language)[static_cast<std::size_t>(id)];
}

const char* Tr(TextId id) { return TextIn(shownLanguage, id); }

const char* TextName(TextId id) { return kKinds[static_cast<std::size_t>(id)].name; }

int TextBoxWidth(TextId id) { return kKinds[static_cast<std::size_t>(id)].width; }

// Example: "{} of {}" with {"3", "5"} gives "3 of 5". A hole with no word left is dropped, and
// extra words are ignored. When no hole remains, find gives npos, so substr copies the rest of the
// text before the loop stops.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> words) {
    std::string out;
    auto word = words.begin();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t hole = text.find("{}", at);
        out += text.substr(at, hole - at);
        if (hole == std::string_view::npos) break;
        if (word != words.end()) out += *word++;
        at = hole + 2;
    }
    return out;
}

std::string Tr(TextId id, std::initializer_list<std::string_view> words) {
    return Filled(Tr(id), words);
}

std::string KeyLabel(int scanCode) {
    static constexpr std::pair<std::string_view, std::string_view> kArrows[] = {
        {"UP", "↑"}, {"DOWN", "↓"}, {"LEFT", "←"}, {"RIGHT", "→"}};
    const char* name = KeyNameFromCode(scanCode);
    // Gives "?" when the platform has no name for the scan code.
    if (!name) return "?";
    for (const auto& [key, arrow] : kArrows) {
        if (key == name) return std::string(arrow);
    }
    return name;
}
