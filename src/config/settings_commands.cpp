#include "config/settings_commands.h"

#include "common/settings.h"
#include "platform/files.h"

namespace {

// The settings the game would use with the file as it is, and what it would not understand.
SettingsParse Load(const std::string& path) {
    const auto bytes = ReadSmallFile(path.c_str(), kLargestSettingsFile);
    if (!bytes) return {};
    return ParseSettings(std::string(bytes->begin(), bytes->end()));
}

std::string Described(const std::string& path, const SettingsParse& loaded) {
    std::string out = path + "\n";
    for (const std::string& problem : loaded.problems)
        out += "note: " + problem + " is not a setting the game knows; it is left out\n";
    const Settings& s = loaded.settings;
    out += "music volume    " + std::to_string(s.musicVolume) + " of 10\n";
    out += "effects volume  " + std::to_string(s.effectsVolume) + " of 10\n";
    out += std::string("mute            ") + SwitchText(s.muted) + "\n";
    out += std::string("ghost           ") + SwitchText(s.ghost) + "\n";
    return out;
}

ConfigOutcome Save(const std::string& path, const Settings& changed) {
    std::string why;
    if (!SaveSettings(changed, path, &why)) {
        return {1, "",
                "pokotan-config: cannot write " + path + " (" + why + "); it is left as it was\n"};
    }
    return {0, "saved " + Described(path, {changed, {}}), ""};
}

// Applies a change to the file's settings; a wrong value changes nothing.
std::optional<ConfigOutcome> Change(const std::string& path,
                                    const std::vector<std::string>& words) {
    const std::string& command = words[0];
    Settings changed = Load(path).settings;
    if (command == "volume") {
        const auto volume = words.size() == 3 ? VolumeFromText(words[2]) : std::nullopt;
        if (!volume || (words[1] != "music" && words[1] != "effects"))
            return WrongCommand("volume needs music or effects and a number 0..10");
        (words[1] == "music" ? changed.musicVolume : changed.effectsVolume) = *volume;
    } else {
        const auto on = words.size() == 2 ? SwitchFromText(words[1]) : std::nullopt;
        if (!on) return WrongCommand(command + " needs on or off");
        (command == "mute" ? changed.muted : changed.ghost) = *on;
    }
    return Save(path, changed);
}

}  // namespace

std::optional<ConfigOutcome> RunSettingsCommand(const std::string& path,
                                                const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    const std::string& command = words[0];
    if (command == "settings" && words.size() == 1)
        return ConfigOutcome{0, Described(path, Load(path)), ""};
    if (command == "volume" || command == "mute" || command == "ghost") return Change(path, words);
    return std::nullopt;
}
