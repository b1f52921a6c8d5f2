// Every word the game draws for the player, one table a language (texts_ja.inc, texts_en.inc:
// assets/pictures/glyphs.py draws the glyphs of exactly the characters they use). A text is
// found by its id; "{}" in a text is filled with the given words in their order.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/language.h"

// Each text with the width of its box on the screen at 1x, in pixels: no text of either language
// is wider than its box.
#define POKOTAN_TEXTS(X)                          \
    X(kTitleKeys, 500)                            \
    X(kTitleOptions, 200)                         \
    X(kCountdownKeys, 440)                        \
    X(kBest, 64)                                  \
    X(kNewRecord, 220) /* drawn twice as large */ \
    X(kAssistMark, 64)                            \
    X(kReplay, 84)                                \
    X(kReplayEnded, 420)                          \
    X(kReplayQuit, 100)                           \
    X(kReplayToTitle, 100)                        \
    X(kModeShort, 100)                            \
    X(kModeNormal, 100)                           \
    X(kModeLong, 100)                             \
    X(kModeEndless, 100)                          \
    X(kOptions, 200)                              \
    X(kOptionsHelp, 496)                          \
    X(kRowMusic, 190)                             \
    X(kRowEffects, 190)                           \
    X(kRowMute, 190)                              \
    X(kRowGhost, 190)                             \
    X(kRowControls, 190)                          \
    X(kRowDisplay, 190)                           \
    X(kRowLanguage, 190)                          \
    X(kRowAssists, 190)                           \
    X(kOn, 180)                                   \
    X(kOff, 180)                                  \
    X(kGhostOff, 180)                             \
    X(kGhostMine, 180)                            \
    X(kOpen, 180)                                 \
    X(kWindowLargest, 180)                        \
    X(kWindowScale, 180)                          \
    X(kFullScreen, 180)                           \
    X(kDesktopOnly, 180)                          \
    X(kLanguageName, 180)                         \
    X(kControls, 200)                             \
    X(kControlsHelp, 496)                         \
    X(kButtonJump, 190)                           \
    X(kButtonSlide, 190)                          \
    X(kButtonDecide, 190)                         \
    X(kButtonBack, 190)                           \
    X(kButtonPause, 190)                          \
    X(kReset, 190)                                \
    X(kPressKey, 420)                             \
    X(kRefusedEscape, 420)                        \
    X(kRefusedFullScreen, 420)                    \
    X(kRefusedMute, 420)                          \
    X(kSwapped, 420)                              \
    X(kAssists, 200)                              \
    X(kAssistsHelp, 496)                          \
    X(kAssistSpeed, 190)                          \
    X(kAssistInvincible, 190)                     \
    X(kReducedFlashing, 190)                      \
    X(kPercent, 180)                              \
    X(kAssistsNote, 420)                          \
    X(kLogAssistOn, 440)                          \
    X(kLogAssistOff, 440)                         \
    X(kWaiting, 180)

enum class TextId {
#define POKOTAN_TEXT_ID(id, width) id,
    POKOTAN_TEXTS(POKOTAN_TEXT_ID)
#undef POKOTAN_TEXT_ID
        kCount
};
inline constexpr int kTextCount = static_cast<int>(TextId::kCount);

struct TextEntry {
    TextId id;
    const char* text;  // UTF-8
};

// A language's table, as written.
std::span<const TextEntry> TextEntries(Language language);

// The language the texts and the pictures with words are shown in.
extern Language shownLanguage;

// The text in the shown language, or in that one.
const char* Tr(TextId id);
const char* TextIn(Language language, TextId id);
// Its id's name ("kTitleKeys") and its box's width.
const char* TextName(TextId id);
int TextBoxWidth(TextId id);
// The text with each "{}" replaced by the next of the words.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> words);
std::string Tr(TextId id, std::initializer_list<std::string_view> words);

// A key as the player sees it: an arrow for the arrow keys, else its name ("Z", "SPACE").
std::string KeyLabel(int scanCode);
