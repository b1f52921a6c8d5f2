#include "common/language.h"

#include "platform/system.h"

const char* LanguageCode(Language language) {
    return language == Language::kJapanese ? "ja" : "en";
}

std::optional<Language> LanguageFromCode(std::string_view code) {
    if (code == "ja") return Language::kJapanese;
    if (code == "en") return Language::kEnglish;
    return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of("_-.@"));
    return name == "ja" ? Language::kJapanese : Language::kEnglish;
}

Language SystemLanguage() { return LanguageOfLocale(SystemLocale()); }
