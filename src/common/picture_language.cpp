#include "common/picture_language.h"

#include <algorithm>

#include "common/texts.h"

namespace {

std::vector<LanguageSheet> sheets;

}  // namespace

void KeepLanguageSheet(const char* shortName, std::span<int> shown, std::vector<int> japanese,
                       std::vector<int> english) {
    LanguageSheet sheet{shortName, shown, {std::move(japanese), std::move(english)}};
    const auto same = std::find_if(sheets.begin(), sheets.end(), [&](const LanguageSheet& kept) {
        return kept.shown.data() == shown.data();
    });
    if (same != sheets.end()) {
        *same = std::move(sheet);  // loaded again: a new start of the game in the same process
    } else {
        sheets.push_back(std::move(sheet));
    }
}

std::span<const LanguageSheet> LanguageSheets() { return sheets; }

const std::vector<int>& ShownHandles(const LanguageSheet& sheet, Language language) {
    const auto own = static_cast<std::size_t>(language);
    return sheet.byLanguage[own].empty() ? sheet.byLanguage[1 - own] : sheet.byLanguage[own];
}

void ShowLanguage(Language language) {
    shownLanguage = language;
    for (const LanguageSheet& sheet : sheets) {
        const std::vector<int>& handles = ShownHandles(sheet, language);
        std::copy_n(handles.begin(), std::min(handles.size(), sheet.shown.size()),
                    sheet.shown.begin());
    }
}
