#include "common/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>

#include "common/input.h"
#include "common/picture_language.h"
#include "common/printable.h"
#include "common/settings_folder.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/log.h"

Settings settings;

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

template <typename T>
bool ReadWith(std::optional<T> (*parse)(std::string_view), std::string_view value, T& into) {
    const auto read = parse(value);
    if (read) into = *read;
    return read.has_value();
}

// Each setting's name, what it takes in words, and how its value is read into the settings.
struct SettingLine {
    const char* name;
    const char* values;
    bool (*read)(std::string_view value, Settings& into);
};

template <auto kParse, auto kField>
bool ReadInto(std::string_view value, Settings& into) {
    return ReadWith(kParse, value, into.*kField);
}

bool ReadAssistSpeed(std::string_view value, Settings& into) {
    return ReadWith(AssistSpeedFromText, value, into.assists.speed);
}
bool ReadInvincible(std::string_view value, Settings& into) {
    return ReadWith(SwitchFromText, value, into.assists.invincible);
}
bool ReadReducedFlashing(std::string_view value, Settings& into) {
    return ReadWith(SwitchFromText, value, into.assists.reducedFlashing);
}

constexpr SettingLine kLines[] = {
    {"music", "0 to 10", ReadInto<VolumeFromText, &Settings::musicVolume>},
    {"effects", "0 to 10", ReadInto<VolumeFromText, &Settings::effectsVolume>},
    {"mute", "on or off", ReadInto<SwitchFromText, &Settings::muted>},
    {"ghost", "on or off", ReadInto<SwitchFromText, &Settings::ghost>},
    {"language", "ja or en", ReadInto<LanguageFromCode, &Settings::language>},
    {"window-scale", "0 (the largest that fits) to 8",
     ReadInto<WindowScaleFromText, &Settings::windowScale>},
    {"full-screen", "on or off", ReadInto<SwitchFromText, &Settings::fullScreen>},
    {"assist-speed", "100, 90, 80 or 70", ReadAssistSpeed},
    {"assist-invincible", "on or off", ReadInvincible},
    {"reduced-flashing", "on or off", ReadReducedFlashing},
};

const SettingLine* LineNamed(std::string_view name) {
    for (const SettingLine& line : kLines) {
        if (name == line.name) return &line;
    }
    return nullptr;
}

// How much of a line a message shows: a damaged file's line may be anything, of any length.
constexpr std::size_t kShownLine = 40;

// What is wrong with a line that is not read: its name, or its value.
std::string LineProblem(int number, const std::string& content, const std::string& name,
                        const std::string& value) {
    const std::string where = "line " + std::to_string(number);
    const SettingLine* line = LineNamed(name);
    if (!line) {
        return where + " '" + PrintableText(content, kShownLine) +
               "' is not a setting the game knows";
    }
    const std::string given = value.empty() ? " without a value" : " " + value;
    return where + ": " + name + PrintableText(given, kShownLine) + ": " + line->values;
}

std::optional<int> NumberIn(std::string_view text, int least, int most) {
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (read < least || read > most) return std::nullopt;
    return read;
}

void (*settingsListener)(const Settings&, const Settings&) = nullptr;

}  // namespace

std::optional<int> VolumeFromText(std::string_view text) {
    return NumberIn(text, 0, kLoudestVolume);
}

std::optional<int> WindowScaleFromText(std::string_view text) {
    return NumberIn(text, 0, kLargestWindowScale);
}

std::optional<int> AssistSpeedFromText(std::string_view text) {
    const auto speed = NumberIn(text, 0, 100);
    if (!speed || std::find(std::begin(kAssistSpeeds), std::end(kAssistSpeeds), *speed) ==
                      std::end(kAssistSpeeds))
        return std::nullopt;
    return speed;
}

std::optional<bool> SwitchFromText(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

const char* SwitchText(bool on) { return on ? "on" : "off"; }

const char* SettingValues(std::string_view name) {
    const SettingLine* line = LineNamed(name);
    return line ? line->values : nullptr;
}

SettingsParse ParseSettings(std::string_view text, const Settings& start) {
    SettingsParse parse{start, {}};
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = Trimmed(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        const auto space = content.find_first_of(" \t");
        const std::string name = content.substr(0, space);
        const std::string value = space == std::string::npos ? "" : Trimmed(content.substr(space));
        const SettingLine* known = LineNamed(name);
        if (!known || !known->read(value, parse.settings))
            parse.problems.push_back(LineProblem(number, content, name, value));
    }
    return parse;
}

std::string EncodeSettings(const Settings& s) {
    std::string text =
        "# ぽこたんらん！ settings: volumes 0..10 (10 the game's own), on or off, language ja or "
        "en,\n# window-scale 0 (the largest) to 8, assist-speed 100, 90, 80 or 70 (percent)\n";
    const auto line = [&text](const char* name, const std::string& value) {
        text += std::string(name) + " " + value + "\n";
    };
    line("music", std::to_string(s.musicVolume));
    line("effects", std::to_string(s.effectsVolume));
    line("mute", SwitchText(s.muted));
    line("ghost", SwitchText(s.ghost));
    line("language", LanguageCode(s.language));
    line("window-scale", std::to_string(s.windowScale));
    line("full-screen", SwitchText(s.fullScreen));
    line("assist-speed", std::to_string(s.assists.speed));
    line("assist-invincible", SwitchText(s.assists.invincible));
    line("reduced-flashing", SwitchText(s.assists.reducedFlashing));
    return text;
}

void LoadSettings() {
    const Settings before = settings;
    settings = {};
    settings.language = SystemLanguage();
    const std::string path = SettingsFilePath(kSettingsFile);
    if (IsFolder(path.c_str())) {
        printfDx("%s is a folder, not a file: the first settings apply, and changes are not kept\n",
                 path.c_str());
    } else if (const auto bytes = ReadSmallFile(path.c_str(), kLargestSettingsFile)) {
        const SettingsParse parse =
            ParseSettings(std::string(bytes->begin(), bytes->end()), settings);
        settings = parse.settings;
        for (const std::string& problem : parse.problems)
            printfDx("%s: %s; left as it was\n", path.c_str(), problem.c_str());
    }
    ApplySoundSettings();
    ShowLanguage(settings.language);
    if (settingsListener) settingsListener(before, settings);
}

void SetSettingsListener(void (*listener)(const Settings&, const Settings&)) {
    settingsListener = listener;
}

bool SaveSettings(const Settings& s, const std::string& path, std::string* why) {
    const std::string text = EncodeSettings(s);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileAtomically(path.c_str(), std::span(bytes, text.size()), why);
}

void ApplySoundSettings() {
    SetPlayerVolumes(settings.musicVolume, settings.effectsVolume, settings.muted);
}

bool ChangeSettings(const Settings& wanted) {
    if (wanted == settings) return true;
    const Settings before = settings;
    settings = wanted;
    ApplySoundSettings();
    ShowLanguage(settings.language);
    if (settingsListener) settingsListener(before, settings);
    std::string why;
    if (SaveSettings(settings, SettingsFilePath(kSettingsFile), &why)) return true;
    LogToConsole("the settings are not kept: %s", why.c_str());
    return false;
}

void ToggleMuteOnKey() {
    if (keyCount[kKeyM] != 1 || capturingKey) return;
    for (const int key : buttonKey) {
        if (key == kKeyM) return;
    }
    Settings toggled = settings;
    toggled.muted = !toggled.muted;
    ChangeSettings(toggled);
}
