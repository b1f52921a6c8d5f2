/*
 * Runs pokotan-config's command line. The words go first to the settings commands, with the
 * settings file taken beside the button map's file, and only what those do not take is handled
 * here as a button-map command. Each map command reads the map the way the game would, using the
 * defaults when the file is missing or unusable. It changes a copy and writes the whole map back.
 * Output text, error text and the exit code are returned rather than printed. kButtons ties each
 * button to the name players use and to the raw name of its first key, and both names are
 * accepted.
 */
#include "config/config_tool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/settings.h"
#include "common/settings_folder.h"
#include "config/settings_commands.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/keycodes.h"

namespace {

// Returned with exit code 0 by help and --help.
constexpr const char* kUsage =
    "usage: pokotan-config [--file FILE] [show]\n"
    "       pokotan-config [--file FILE] set BUTTON key KEY\n"
    "       pokotan-config [--file FILE] set BUTTON pad SLOT\n"
    "       pokotan-config [--file FILE] reset\n"
    "       pokotan-config [--file FILE] settings\n"
    "       pokotan-config [--file FILE] volume music|effects 0..10\n"
    "       pokotan-config [--file FILE] mute on|off\n"
    "       pokotan-config [--file FILE] ghost on|off\n"
    "       pokotan-config [--file FILE] language ja|en\n"
    "       pokotan-config [--file FILE] window-scale 0..8 | full-screen on|off\n"
    "       pokotan-config [--file FILE] assist-speed 100|90|80|70\n"
    "       pokotan-config [--file FILE] assist-invincible on|off | reduced-flashing on|off\n"
    "       pokotan-config keys | pads | help\n"
    "Shows or changes which key and which pad button each of the game's buttons listens to,\n"
    "in configsave.dat (or FILE), and the sound's volumes (10 is the game's own), the mute\n"
    "(M in the game), the ghost of a course's best run, the language, the window and the\n"
    "assists, in settings.txt beside it. Both are in the player's settings folder: installed,\n"
    "$XDG_CONFIG_HOME/pokotan (~/.config/pokotan), where the files of an earlier version are\n"
    "moved from ~/.local/share/pokotan; from the source tree, the current folder. The game\n"
    "reads both when it starts, and its options screen (the pause button on the title) sets\n"
    "the same; each command prints the path of the file it read or wrote.\n"
    "A run played with an assist (slower, invincible or with softer flashes) is kept apart\n"
    "from the plain records.\n"
    "  BUTTON  left right jump slide decide back pause extra\n"
    "          (or up down z x c a, the keys they have at first)\n"
    "  KEY     a key name such as UP, Z, SPACE, LSHIFT, NUMPAD5 ('pokotan-config keys')\n"
    "  SLOT    a pad slot 0..15 or its name: down left right up, or a pad button such as\n"
    "          A B X Y START LEFTSHOULDER ('pokotan-config pads')\n"
    "Escape always quits, F11 switches full screen and M mutes, so none can be a button.\n";

// One row per button: ButtonFromName matches either name, while ButtonName, Table and Sharing show
// only `player`.
struct ButtonNames {
    Button button;
    const char* player;  // what the button does in the game
    const char* raw;     // the key it has by default
};

// Their order sets the order of the rows in Table and of the names in Sharing's notes.
constexpr ButtonNames kButtons[] = {
    {BUTTON_LEFT, "left", "left"},  {BUTTON_RIGHT, "right", "right"}, {BUTTON_UP, "jump", "up"},
    {BUTTON_DOWN, "slide", "down"}, {BUTTON_Z, "decide", "z"},        {BUTTON_X, "back", "x"},
    {BUTTON_C, "pause", "c"},       {BUTTON_A, "extra", "a"},
};

// Pad slots 0..3 are the directions; slot 4 + k is pad button k.

struct ReservedKey {
    const char* name;
    const char* does;
};
// KeyCodeOf refuses these before it searches the key table, comparing in upper case, so "escape"
// is refused too.
constexpr ReservedKey kReservedKeys[] = {
    {"ESCAPE", "quits the game"}, {"F11", "switches full screen"}, {"M", "mutes the sound"}};

std::string Upper(std::string text) {
    // The cast to unsigned char keeps bytes above 127, such as UTF-8 ones, from reaching toupper
    // as negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<int> SlotNumber(const std::string& text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Only one or two decimal digits pass, so stoi cannot fail here. Text such as "-1" or "123"
    // gives nothing, and PadSlotFromName then tries the names.
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), digit)) {
        return std::nullopt;
    }
    const int slot = std::stoi(text);
    // A number at or above kPadSlots is not a slot.
    return slot < kPadSlots ? std::optional(slot) : std::nullopt;
}

std::string KeyLabel(int code) {
    // A code the platform cannot name shows as "code 57" instead of leaving the cell empty.
    if (const char* name = KeyNameFromCode(code)) return name;
    return "code " + std::to_string(code);
}

// The map the game would use with the file as it is, and why, when it is not the file's.
struct Loaded {
    ButtonMap map;
    // Set by Load when the reader gave no map and no problem text, which it takes as no file.
    bool missing = false;
    std::string problem;  // why the file cannot be used
};

// When the file cannot be used, the default map stands in, so show and set always start from a
// full map.
Loaded Load(const std::string& path) {
    const ButtonMapParse parsed = ReadButtonMapFile(path.c_str());
    if (parsed.map) return {*parsed.map, false, ""};
    return {DefaultButtonMap(), parsed.problem.empty(), parsed.problem};
}

// Set prints this only when the file had a problem, so the user learns that the rest of the map
// went back to the defaults.
std::string Heading(const std::string& path, const Loaded& loaded) {
    if (loaded.missing) return path + ": no file yet, so the game uses the default buttons\n";
    if (!loaded.problem.empty()) {
        return path + " is not usable (" + loaded.problem +
               "), so the game uses the default buttons\n";
    }
    return path + "\n";
}

std::string Table(const ButtonMap& map) {
    std::ostringstream out;
    char line[80];
    // Each row goes through this 80-byte line, and snprintf cuts a longer row short. A slot shows
    // as its number followed by its name in brackets.
    std::snprintf(line, sizeof line, "%-8s %-14s %s\n", "button", "key", "pad");
    out << line;
    for (const ButtonNames& names : kButtons) {
        const std::string slot =
            std::to_string(map.pad[names.button]) + " (" + PadSlotName(map.pad[names.button]) + ")";
        std::snprintf(line, sizeof line, "%-8s %-14s %s\n", names.player,
                      KeyLabel(map.key[names.button]).c_str(), slot.c_str());
        out << line;
    }
    return out.str();
}

ConfigOutcome Show(const std::string& path) {
    const Loaded loaded = Load(path);
    // Always exit code 0, even for an unusable file, since the heading explains it.
    return {0, Heading(path, loaded) + Table(loaded.map), ""};
}

// The other buttons that listen to the same key or slot as `button` now does.
std::string Sharing(const ButtonMap& map, Button button, bool pad) {
    std::string others;
    for (const ButtonNames& names : kButtons) {
        if (names.button == button) continue;
        const bool same = pad ? map.pad[names.button] == map.pad[button]
                              : map.key[names.button] == map.key[button];
        // Example: after "set jump key Z", while decide still has Z, the note reads "jump now
        // shares its key with decide". Both buttons keep the key.
        if (same) others += std::string(others.empty() ? "" : ", ") + names.player;
    }
    if (others.empty()) return "";
    return std::string("note: ") + ButtonName(button) + " now shares its " +
           (pad ? "pad slot" : "key") + " with " + others + "\n";
}

ConfigOutcome Save(const std::string& path, const ButtonMap& map, const std::string& said) {
    std::string why;
    // On failure, exit code 1 and a message saying the file is left as it was; on success, `said`
    // comes before the saved line and the new table.
    if (!WriteFileAtomically(path.c_str(), EncodeButtonMap(map), &why)) {
        return {1, "",
                "pokotan-config: cannot write " + path + " (" + why + "); it is left as it was\n"};
    }
    return {0, said + "saved " + path + "\n" + Table(map), ""};
}

// Reserved names are checked first, so ESCAPE gets its reason rather than a code. KeyCodeFromName
// reports an unknown name with a negative code. On failure the reason goes into `problem` for the
// caller's WrongCommand.
std::optional<int> KeyCodeOf(const std::string& name, std::string& problem) {
    for (const ReservedKey& reserved : kReservedKeys) {
        if (Upper(name) == reserved.name) {
            problem = std::string(reserved.name) + " " + reserved.does + " and cannot be a button";
            return std::nullopt;
        }
    }
    const int code = KeyCodeFromName(name);
    if (code < 0) {
        problem = "unknown key '" + name + "' (pokotan-config keys lists them)";
        return std::nullopt;
    }
    return code;
}

ConfigOutcome Set(const std::string& path, const std::vector<std::string>& words) {
    // Needs exactly "set BUTTON key|pad VALUE"; any wrong word gives exit code 2 and leaves the
    // file untouched.
    if (words.size() != 4) return WrongCommand("set needs BUTTON key KEY or BUTTON pad SLOT");
    const auto button = ButtonFromName(words[1]);
    if (!button) return WrongCommand("unknown button '" + words[1] + "'");
    const Loaded loaded = Load(path);
    // The change goes onto the map as loaded, so an unusable file is replaced by the defaults plus
    // this one change.
    ButtonMap map = loaded.map;
    const std::string kind = Lower(words[2]);
    if (kind == "key") {
        std::string problem;
        const auto code = KeyCodeOf(words[3], problem);
        if (!code) return WrongCommand(problem);
        map.key[*button] = *code;
    } else if (kind == "pad") {
        const auto slot = PadSlotFromName(words[3]);
        if (!slot) return WrongCommand("unknown pad slot '" + words[3] + "' (pokotan-config pads)");
        map.pad[*button] = *slot;
    } else {
        return WrongCommand("set BUTTON takes 'key' or 'pad', not '" + words[2] + "'");
    }
    const std::string before = loaded.problem.empty() ? "" : Heading(path, loaded);
    return Save(path, map, before + Sharing(map, *button, kind == "pad"));
}

ConfigOutcome ListKeys() {
    std::string out;
    for (const KeyName& key : KeyNames()) out += std::string(key.name) + "\n";
    return {0, out, ""};
}

ConfigOutcome ListPads() {
    std::string out;
    for (int slot = 0; slot < kPadSlots; ++slot) {
        out += std::to_string(slot) + " " + PadSlotName(slot) + "\n";
    }
    return {0, out, ""};
}

}  // namespace

// Either name of a row matches after lowering, so "Jump" and "UP" both give BUTTON_UP.
std::optional<Button> ButtonFromName(const std::string& name) {
    const std::string lower = Lower(name);
    for (const ButtonNames& names : kButtons) {
        if (lower == names.player || lower == names.raw) return names.button;
    }
    return std::nullopt;
}

const char* ButtonName(Button button) {
    for (const ButtonNames& names : kButtons) {
        if (names.button == button) return names.player;
    }
    // A button that is not in kButtons gets "?".
    return "?";
}

std::optional<int> PadSlotFromName(const std::string& name) {
    // Numbers are tried before names, and names compare in upper case on both sides.
    if (const auto number = SlotNumber(name)) return number;
    for (int slot = 0; slot < kPadSlots; ++slot) {
        if (Upper(name) == Upper(PadSlotName(slot))) return slot;
    }
    return std::nullopt;
}

ConfigOutcome WrongCommand(const std::string& problem) {
    return {2, "", "pokotan-config: " + problem + "\n(pokotan-config help shows the commands)\n"};
}

ConfigOutcome RunConfigTool(const std::vector<std::string>& arguments) {
    std::string path = SettingsFilePath(kButtonMapFile);
    std::vector<std::string> words = arguments;
    // --file is taken only as the first word.
    if (!words.empty() && words[0] == "--file") {
        if (words.size() < 2 || words[1].empty()) return WrongCommand("--file needs a file name");
        path = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    const std::string command = words.empty() ? "show" : Lower(words[0]);
    std::vector<std::string> lowered(words.size());
    std::transform(words.begin(), words.end(), lowered.begin(), Lower);
    // The settings commands get every word lowered and this path, which is the map file's path
    // with its name replaced by kSettingsFile. With --file other/x.dat they therefore use other/
    // plus that name. Words they do not take fall through to the map commands, which see them as
    // typed.
    const auto settingsPath = std::filesystem::path(path).replace_filename(kSettingsFile);
    if (auto outcome = RunSettingsCommand(settingsPath.string(), lowered)) return *outcome;
    // With no words the command is show. show and reset, keys and pads must stand alone, while
    // help takes extra words. Any other mismatch reaches the final error.
    if (command == "show" && words.size() <= 1) return Show(path);
    if (command == "set") return Set(path, words);
    if (command == "reset" && words.size() == 1) {
        return Save(path, DefaultButtonMap(), "back to the default buttons\n");
    }
    if (command == "keys" && words.size() == 1) return ListKeys();
    if (command == "pads" && words.size() == 1) return ListPads();
    if (command == "help" || command == "--help") return {0, kUsage, ""};
    return WrongCommand("unknown command '" + words[0] + "'" +
                        (words.size() > 1 ? " or extra words" : ""));
}
