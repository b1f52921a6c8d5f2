// The language of every word the player sees: Japanese or English. A player's own choice is kept
// in settings.txt; without one the game follows the system's: Japanese for Japanese, English for
// any other language.
#pragma once

#include <optional>
#include <string_view>

enum class Language { kJapanese, kEnglish };
inline constexpr int kLanguageCount = 2;

// "ja" or "en", as settings.txt and pokotan-config write it.
const char* LanguageCode(Language language);
std::optional<Language> LanguageFromCode(std::string_view code);

// The language of a locale name or a browser's language tag: "ja_JP.UTF-8", "ja-JP", "ja" are
// Japanese; anything else, "C" and an empty name too, English.
Language LanguageOfLocale(std::string_view locale);
// The system's: the first set of LC_ALL, LC_MESSAGES and LANG (the browser's first preferred
// language in a web page).
Language SystemLanguage();
