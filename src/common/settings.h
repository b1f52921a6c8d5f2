// The player's settings, kept in settings.txt beside the button map and the records: the music's
// and the effects' volumes in tenths of the game's own (0..10; 10, the game's, at first),
// whether the sound is muted, whether a course shows the ghost of its best run, the language,
// the window's scale and full screen, and the assists. A text file of "name value" lines that a
// player can read; the game writes it when M mutes or unmutes and from its options screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/assists.h"
#include "common/language.h"
inline constexpr int kLargestWindowScale = 8;

struct Settings {
    int musicVolume = 10;
    int effectsVolume = 10;
    bool muted = false;
    bool ghost = true;
    Language language = Language::kJapanese;  // the system's when the file does not say
    int windowScale = 0;                      // 1..8 times 512 x 384; 0 the largest that fits
    bool fullScreen = false;
    Assists assists;
    bool operator==(const Settings&) const = default;
};

inline constexpr const char* kSettingsFile = "settings.txt";
inline constexpr int kLoudestVolume = 10;
inline constexpr std::size_t kLargestSettingsFile =
    std::size_t{64} * 1024;  // read no further: a few lines

extern Settings settings;

// The settings a text holds: a line it cannot use leaves that setting as it was at first and is
// named among the problems, by its number and, shown safely and cut short, what it says: an
// unknown name ("line 4 'volume 3' is not a setting the game knows") or a value the setting does
// not take ("line 1: music 99: 0 to 10").
struct SettingsParse {
    Settings settings;
    std::vector<std::string> problems;
};
SettingsParse ParseSettings(std::string_view text, const Settings& start = {});
// A volume "0".."10", a switch "on" or "off"; nothing for anything else.
std::optional<int> VolumeFromText(std::string_view text);
std::optional<bool> SwitchFromText(std::string_view text);
std::optional<int> AssistSpeedFromText(std::string_view text);  // "100", "90", "80", "70"
std::optional<int> WindowScaleFromText(std::string_view text);  // "0".."8"
const char* SwitchText(bool on);
// What a setting of the file takes, in words ("0 to 10", "on or off"); nullptr for another name.
const char* SettingValues(std::string_view name);
std::string EncodeSettings(const Settings& settings);

// Reads settings.txt into `settings` (none there: the first settings in the system's language,
// silently; a line it cannot use is said on the log) and sets the sound's volumes, the language
// and the window from them.
void LoadSettings();
// Writes `settings` to the file (or `path`), replaced in one step; false with the reason.
bool SaveSettings(const Settings& settings, const std::string& path, std::string* why = nullptr);
// The volumes and the mute, to the sound.
void ApplySoundSettings();
// Called with the settings whenever they change (the window and the pace follow them).
void SetSettingsListener(void (*listener)(const Settings& before, const Settings& now));
// Makes these the settings: heard at once and kept in the file (an unchanged setting is not
// written again). False, with the reason on standard error, when the file could not be written:
// the sound still follows for as long as the game runs.
bool ChangeSettings(const Settings& wanted);

// Once a frame after the keys are read: M, unless one of the buttons listens to it, mutes or
// unmutes the sound and keeps that in the file.
void ToggleMuteOnKey();
