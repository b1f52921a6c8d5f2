#include "common/settings.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>

#include "common/input.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/log.h"

Settings settings;

namespace {

constexpr int kKeyM = 0x32;  // DirectInput scan code

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool ReadVolume(std::string_view value, int& volume) {
    const auto read = VolumeFromText(value);
    if (read) volume = *read;
    return read.has_value();
}

bool ReadSwitch(std::string_view value, bool& on) {
    const auto read = SwitchFromText(value);
    if (read) on = *read;
    return read.has_value();
}

// One "name value" line into the settings; false when it is not one of theirs.
bool ReadLine(const std::string& name, const std::string& value, Settings& into) {
    if (name == "music") return ReadVolume(value, into.musicVolume);
    if (name == "effects") return ReadVolume(value, into.effectsVolume);
    if (name == "mute") return ReadSwitch(value, into.muted);
    if (name == "ghost") return ReadSwitch(value, into.ghost);
    return false;
}

}  // namespace

std::optional<int> VolumeFromText(std::string_view text) {
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (read < 0 || read > kLoudestVolume) return std::nullopt;
    return read;
}

std::optional<bool> SwitchFromText(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

const char* SwitchText(bool on) { return on ? "on" : "off"; }

SettingsParse ParseSettings(std::string_view text) {
    SettingsParse parse;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = Trimmed(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        const auto space = content.find_first_of(" \t");
        const std::string name = content.substr(0, space);
        const std::string value = space == std::string::npos ? "" : Trimmed(content.substr(space));
        if (!ReadLine(name, value, parse.settings)) {
            parse.problems.push_back("line " + std::to_string(number) + " '" + content + "'");
        }
    }
    return parse;
}

std::string EncodeSettings(const Settings& s) {
    return "# ぽこたんらん！ settings: volumes 0..10 (10 the game's own), on or off\n"
           "music " +
           std::to_string(s.musicVolume) +
           "\n"
           "effects " +
           std::to_string(s.effectsVolume) +
           "\n"
           "mute " +
           SwitchText(s.muted) +
           "\n"
           "ghost " +
           SwitchText(s.ghost) + "\n";
}

void LoadSettings() {
    settings = {};
    if (const auto bytes = ReadSmallFile(kSettingsFile, kLargestSettingsFile)) {
        const SettingsParse parse = ParseSettings(std::string(bytes->begin(), bytes->end()));
        settings = parse.settings;
        for (const std::string& problem : parse.problems)
            printfDx("%s: %s is not a setting the game knows; left as it was\n", kSettingsFile,
                     problem.c_str());
    }
    ApplySoundSettings();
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
    settings = wanted;
    ApplySoundSettings();
    std::string why;
    if (SaveSettings(settings, kSettingsFile, &why)) return true;
    LogToConsole("the settings are not kept: %s", why.c_str());
    return false;
}

void ToggleMuteOnKey() {
    if (keyCount[kKeyM] != 1) return;
    for (const int key : buttonKey) {
        if (key == kKeyM) return;
    }
    Settings toggled = settings;
    toggled.muted = !toggled.muted;
    ChangeSettings(toggled);
}
