// The picture sheets with words on them come in each language: the Japanese ones in gazo/, the
// English ones under the same names in gazo/en/. Both are loaded at start where both are there
// (the web page may bring the language it does not show later, or never), and the handles the
// objects read are the shown language's, so a change of language shows at the next frame. A
// sheet without its file in one language shows the other's in both.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "common/language.h"

struct LanguageSheet {
    const char* shortName;  // the sheet's name in traces: the same in both languages
    std::span<int> shown;   // the handles the objects read
    std::array<std::vector<int>, kLanguageCount> byLanguage;
};

// Keeps a loaded sheet's handles in both languages (empty for a language not loaded).
void KeepLanguageSheet(const char* shortName, std::span<int> shown, std::vector<int> japanese,
                       std::vector<int> english);
// The handles a sheet shows in that language: its own, else the other language's.
const std::vector<int>& ShownHandles(const LanguageSheet& sheet, Language language);
std::span<const LanguageSheet> LanguageSheets();
// Shows the texts and the sheets in that language.
void ShowLanguage(Language language);
