/*
 * Handles pokotan-config's settings commands on settings.txt. Each one starts from the settings
 * the game would read, applies one change and saves the whole set. A change other than a volume is
 * made by passing a "name value" line to the parser the file itself goes through. The words arrive
 * already lowered. Words that are not a settings command give nothing, so the button-map commands
 * get their turn.
 */
#include "config/settings_commands.h"

#include "common/settings.h"
#include "platform/files.h"

namespace {

// The settings the game would use with the file as it is (the system's language when the file
// names none), and what it would not understand.
SettingsParse Load(const std::string& path) {
    Settings start;
    start.language = SystemLanguage();
    const auto bytes = ReadSmallFile(path.c_str(), kLargestSettingsFile);
    // When ReadSmallFile gives nothing, the starting settings stand and no problems are listed.
    if (!bytes) return {start, {}};
    return ParseSettings(std::string(bytes->begin(), bytes->end()), start);
}

// Each line the parser could not use shows as a note before the values. A path that names a folder
// is called out, since the game then keeps its first settings.
std::string Described(const std::string& path, const SettingsParse& loaded) {
    std::string out =
        path + (IsFolder(path.c_str())
                    ? " is a folder, not a file, so the game uses its first settings\n"
                    : "\n");
    for (const std::string& problem : loaded.problems)
        out += "note: " + problem + "; it is left out\n";
    const Settings& s = loaded.settings;
    out += "music volume    " + std::to_string(s.musicVolume) + " of 10\n";
    out += "effects volume  " + std::to_string(s.effectsVolume) + " of 10\n";
    out += std::string("mute            ") + SwitchText(s.muted) + "\n";
    out += std::string("ghost           ") + SwitchText(s.ghost) + "\n";
    out += std::string("language        ") + LanguageCode(s.language) + "\n";
    out += "window-scale    " + std::to_string(s.windowScale) + " (0: the largest that fits)\n";
    out += std::string("full-screen     ") + SwitchText(s.fullScreen) + "\n";
    out += "assist-speed    " + std::to_string(s.assists.speed) + " %\n";
    out += std::string("assist-invincible ") + SwitchText(s.assists.invincible) + "\n";
    out += std::string("reduced-flashing  ") + SwitchText(s.assists.reducedFlashing) + "\n";
    return out;
}

ConfigOutcome Save(const std::string& path, const Settings& changed) {
    std::string why;
    if (!SaveSettings(changed, path, &why)) {
        return {1, "",
                "pokotan-config: cannot write " + path + " (" + why + "); it is left as it was\n"};
    }
    // The values shown come from `changed` itself, not from reading the file back.
    return {0, "saved " + Described(path, {changed, {}}), ""};
}

// The settings with a command of their own name; the volumes have "volume".
const char* ValuesOf(const std::string& command) {
    // SettingValues gives a setting's allowed values as text, or null for a word that is no
    // setting. Music and effects are masked out so that "music 5" is not taken as a command of its
    // own.
    if (command == "music" || command == "effects") return nullptr;
    return SettingValues(command);
}

// Applies a change to the file's settings; a wrong value changes nothing.
std::optional<ConfigOutcome> Change(const std::string& path,
                                    const std::vector<std::string>& words) {
    // Example: "volume music 7" sets musicVolume to 7 and keeps the rest. "mute on" is parsed as
    // the file line "mute on" on top of the loaded settings. If the parser rejects the value, a
    // problem is left and nothing is written.
    const std::string& command = words[0];
    Settings changed = Load(path).settings;
    if (command == "volume") {
        const auto volume = words.size() == 3 ? VolumeFromText(words[2]) : std::nullopt;
        if (!volume || (words[1] != "music" && words[1] != "effects"))
            return WrongCommand("volume needs music or effects and a number 0..10");
        (words[1] == "music" ? changed.musicVolume : changed.effectsVolume) = *volume;
    } else {
        // Every other setting is "name value", as its line in the file.
        const SettingsParse line =
            words.size() == 2 ? ParseSettings(command + " " + words[1], changed) : SettingsParse{};
        if (words.size() != 2 || !line.problems.empty())
            return WrongCommand(command + " needs " + ValuesOf(command));
        changed = line.settings;
    }
    return Save(path, changed);
}

}  // namespace

std::optional<ConfigOutcome> RunSettingsCommand(const std::string& path,
                                                const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    const std::string& command = words[0];
    // settings must stand alone. volume and every name with values go to Change, which checks the
    // number of words itself.
    if (command == "settings" && words.size() == 1)
        return ConfigOutcome{0, Described(path, Load(path)), ""};
    if (command == "volume" || ValuesOf(command)) return Change(path, words);
    return std::nullopt;
}
