// pokotan-config: its names for buttons and pad slots, what each command does to
// configsave.dat, and that the game reads back what it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/input.h"
#include "common/settings.h"
#include "common/settings_folder.h"
#include "config/config_tool.h"
#include "support/settings_cases.h"

namespace fs = std::filesystem;

namespace {

// A button is found by its role in the game or by its raw button letter, in any case. The match is
// exact, so "jump " with a trailing space, "" and unlisted words like "leap" or "b" give no
// button.
TEST(ConfigNames, ButtonsByThePlayersNameOrTheirFirstKey) {
    const struct {
        const char* name;
        std::optional<Button> button;
    } cases[] = {
        {"left", BUTTON_LEFT}, {"right", BUTTON_RIGHT}, {"jump", BUTTON_UP},
        {"UP", BUTTON_UP},     {"slide", BUTTON_DOWN},  {"down", BUTTON_DOWN},
        {"Decide", BUTTON_Z},  {"z", BUTTON_Z},         {"back", BUTTON_X},
        {"X", BUTTON_X},       {"pause", BUTTON_C},     {"c", BUTTON_C},
        {"extra", BUTTON_A},   {"a", BUTTON_A},         {"leap", std::nullopt},
        {"", std::nullopt},    {"jump ", std::nullopt}, {"b", std::nullopt},
    };
    // The name is printed with each failure so the failing row is known.
    for (const auto& c : cases) EXPECT_EQ(ButtonFromName(c.name), c.button) << c.name;
}

// Slots are accepted as plain decimals 0 to 15, with no leading zeros or trailing text ("007",
// "4x" and "16" are refused), or by name in any case ("UP" and "LeftShoulder" work).
TEST(ConfigNames, PadSlotsByNumberOrName) {
    const struct {
        const char* name;
        std::optional<int> slot;
    } cases[] = {
        {"0", 0},
        {"15", 15},
        {"4", 4},
        {"16", std::nullopt},
        {"-1", std::nullopt},
        {"007", std::nullopt},
        {"", std::nullopt},
        {"4x", std::nullopt},
        {"down", 0},
        {"UP", 3},
        {"start", 4},
        {"A", 7},
        {"b", 6},
        {"LeftShoulder", 9},
        {"MISC1", 15},
        {"trigger", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PadSlotFromName(c.name), c.slot) << c.name;
    // Every slot has a name that leads back to it.
    for (int slot = 0; slot < kPadSlots; ++slot) {
        EXPECT_EQ(PadSlotFromName(PadSlotName(slot)), slot) << PadSlotName(slot);
    }
}

// Each test gets a fresh folder from mkdtemp and a configsave.dat path inside it that does not
// exist until a test plants or writes it.
class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pokotan-config-XXXXXX";
        // mkdtemp fills in the XXXXXX of pattern in place; the path is copied into folder before
        // pattern goes out of scope.
        folder = mkdtemp(pattern);
        file = (folder / "configsave.dat").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    ConfigOutcome Run(std::vector<std::string> words) const {
        // --file and the path are put in front of the words, so every command run through Run
        // works on the fixture's file and never on the default place.
        words.insert(words.begin(), {"--file", file});
        return RunConfigTool(words);
    }
    // Plant replaces the file with exactly these bytes, whether they form a good map or broken
    // input.
    void Plant(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> Bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Map parses the file as the game would and also checks its length against kButtonMapBytes, so
    // a tool that wrote extra or too few bytes fails. On a parse failure it still returns
    // ButtonMap{}, so the caller has a value to compare.
    ButtonMap Map() const {
        const auto bytes = Bytes();
        const ButtonMapParse parsed = ParseButtonMap(bytes);
        EXPECT_TRUE(parsed.map) << parsed.problem;
        EXPECT_EQ(bytes.size(), kButtonMapBytes);
        return parsed.map.value_or(ButtonMap{});
    }

    fs::path folder;
    std::string file;
};

// Copies whatever EncodeButtonMap returns into a vector, the form Plant takes.
std::vector<std::uint8_t> Encoded(const ButtonMap& map) {
    const auto bytes = EncodeButtonMap(map);
    return {bytes.begin(), bytes.end()};
}

// A map unlike the defaults in every entry.
ButtonMap Custom() {
    // The show test reveals the order: the first list holds the pad slots and the second the keys,
    // one entry per button in the order left, right, jump, slide, decide, back, pause, extra. For
    // example, left gets slot 9 and extra gets slot 5.
    return ButtonMap{{9, 10, 11, 12, 13, 14, 15, 5}, {16, 17, 18, 19, 20, 21, 22, 23}};
}

// Each case starts from no file or a planted map, runs one command and compares the whole
// resulting map. The expected maps change one entry of a copy, so any other entry the tool touched
// shows up as a difference.
TEST_F(ConfigFileTest, EachCommandChangesOnlyWhatItNames) {
    const auto withKey = [](ButtonMap map, Button b, int key) {
        map.key[b] = key;
        return map;
    };
    const auto withPad = [](ButtonMap map, Button b, int slot) {
        map.pad[b] = slot;
        return map;
    };
    const ButtonMap defaults = DefaultButtonMap();
    const struct {
        const char* what;
        std::optional<ButtonMap> before;  // no value: no file
        std::vector<std::string> command;
        ButtonMap after;
    } cases[] = {
        {"a key for a new file",
         std::nullopt,
         {"set", "jump", "key", "SPACE"},
         withKey(defaults, BUTTON_UP, 0x39)},
        {"a pad slot by number",
         std::nullopt,
         {"set", "decide", "pad", "4"},
         withPad(defaults, BUTTON_Z, 4)},
        {"a pad slot by name, raw button name",
         Custom(),
         {"set", "c", "pad", "start"},
         withPad(Custom(), BUTTON_C, 4)},
        {"a key by any case keeps the rest of the file",
         Custom(),
         {"set", "slide", "key", "lshift"},
         withKey(Custom(), BUTTON_DOWN, 0x2A)},
        {"the word 'key' in capitals",
         Custom(),
         {"set", "extra", "KEY", "numpad5"},
         withKey(Custom(), BUTTON_A, 0x4C)},
        {"reset", Custom(), {"reset"}, defaults},
    };
    for (const auto& c : cases) {
        // The file is removed first, so a case with no "before" really starts without a file
        // rather than with the previous case's result.
        fs::remove(file);
        if (c.before) Plant(Encoded(*c.before));
        const ConfigOutcome outcome = Run(c.command);
        EXPECT_EQ(outcome.exitCode, 0) << c.what << ": " << outcome.errors;
        EXPECT_EQ(Map(), c.after) << c.what;
        // No file.tmp may remain after a successful write.
        EXPECT_FALSE(fs::exists(file + ".tmp")) << c.what;
    }
}

// Each refused command must exit with 2, say why, and leave the planted Custom map as it was. Some
// keys are refused because the game uses them itself, as the expected messages say.
TEST_F(ConfigFileTest, WrongValuesLeaveTheFileAlone) {
    const struct {
        std::vector<std::string> command;
        const char* says;
    } cases[] = {
        {{"set", "pause", "key", "ESCAPE"}, "quits the game"},
        {{"set", "pause", "key", "f11"}, "switches full screen"},
        {{"set", "jump", "key", "m"}, "mutes the sound"},
        {{"set", "jump", "key", "NOKEY"}, "unknown key 'NOKEY'"},
        {{"set", "leap", "key", "Z"}, "unknown button 'leap'"},
        {{"set", "jump", "pad", "16"}, "unknown pad slot '16'"},
        {{"set", "jump", "pad", "trigger"}, "unknown pad slot 'trigger'"},
        {{"set", "jump", "mouse", "1"}, "takes 'key' or 'pad'"},
        {{"set", "jump", "key"}, "set needs BUTTON key KEY"},
        {{"set", "jump", "key", "Z", "now"}, "set needs BUTTON key KEY"},
        {{"reset", "all"}, "unknown command 'reset'"},
        {{"show", "me"}, "unknown command 'show'"},
        {{"frob"}, "unknown command 'frob'"},
    };
    for (const auto& c : cases) {
        // The map is planted again before each case, so damage from one case cannot hide behind
        // another.
        Plant(Encoded(Custom()));
        const ConfigOutcome outcome = Run(c.command);
        EXPECT_EQ(outcome.exitCode, 2) << c.says;
        EXPECT_NE(outcome.errors.find(c.says), std::string::npos) << outcome.errors;
        EXPECT_EQ(Map(), Custom()) << c.says;
    }
    fs::remove(file);
    // With no file at all, a refused set must still not create one.
    EXPECT_EQ(Run({"set", "jump", "key", "ESCAPE"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(file)) << "a refused change made a file";
    // --file with no path after it is a usage error, code 2.
    EXPECT_EQ(RunConfigTool({"--file"}).exitCode, 2);
}

// Five bytes cannot be a 64-byte map. Showing it still exits 0 and says so. The next set starts
// from the defaults rather than the broken bytes and changes only the key it names.
TEST_F(ConfigFileTest, AnUnusableFileIsReportedAndReplacedFromTheDefaults) {
    Plant({1, 2, 3, 4, 5});
    const ConfigOutcome shown = Run({});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("is not usable (it has 5 of its 64 bytes)"), std::string::npos)
        << shown.out;
    const ConfigOutcome set = Run({"set", "back", "key", "BACKSPACE"});
    EXPECT_EQ(set.exitCode, 0) << set.errors;
    ButtonMap expected = DefaultButtonMap();
    expected.key[BUTTON_X] = 0x0E;
    EXPECT_EQ(Map(), expected);
}

// Each row holds the button name, the key name, the slot number and the slot name in fixed-width
// columns. The spacing is part of the match, so changing the column widths breaks this test.
TEST_F(ConfigFileTest, ShowListsEveryButtonWithItsKeyAndSlot) {
    Plant(Encoded(Custom()));
    const ConfigOutcome outcome = Run({"show"});
    ASSERT_EQ(outcome.exitCode, 0);
    for (const char* row :
         {"left     Q              9 (LEFTSHOULDER)", "jump     E              11 (BACK)",
          "pause    U              15 (MISC1)", "extra    I              5 (Y)"}) {
        EXPECT_NE(outcome.out.find(row), std::string::npos) << row << "\n" << outcome.out;
    }
    // Running with no command prints the same text as "show".
    EXPECT_EQ(Run({"show"}).out, Run({}).out);
}

// No file is planted, so decide has its default key, Z. Setting jump to Z makes a shared key,
// which is still written with exit 0 and a note.
TEST_F(ConfigFileTest, SharingAKeyOrSlotIsAllowedAndPointedOut) {
    const ConfigOutcome outcome = Run({"set", "jump", "key", "Z"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.out.find("note: jump now shares its key with decide"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(Map().key[BUTTON_UP], Map().key[BUTTON_Z]);
}

// The parent folder does not exist, so the write fails with exit code 1, which keeps failed writes
// apart from refused commands (code 2).
TEST_F(ConfigFileTest, AFolderThatCannotBeWrittenIsAnError) {
    file = (folder / "no such folder" / "configsave.dat").string();
    const ConfigOutcome outcome = Run({"reset"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("cannot write"), std::string::npos) << outcome.errors;
}

// The settings live in settings.txt beside the map; each command changes only its own line and
// leaves the button map alone; a wrong value changes nothing.
TEST_F(ConfigFileTest, SettingsCommandsChangeOnlyTheirSetting) {
    // The settings file sits in the same folder as the map file.
    const fs::path settingsFile = folder / kSettingsFile;
    // Reads and parses the settings file as it now is and expects no problems; it is called after
    // every step.
    const auto kept = [&] {
        std::ifstream in(settingsFile);
        const SettingsParse parse =
            ParseSettings(std::string{std::istreambuf_iterator<char>(in), {}});
        EXPECT_TRUE(parse.problems.empty());
        return parse.settings;
    };
    Plant(Encoded(Custom()));
    // A file without a language line takes the system's: Japanese here.
    unsetenv("LC_ALL");
    // LC_ALL and LC_MESSAGES are cleared because they take precedence over LANG, which then
    // decides alone.
    unsetenv("LC_MESSAGES");
    setenv("LANG", "ja_JP.UTF-8", 1);
    const auto InEnglish = [](Settings s) {
        s.language = Language::kEnglish;
        return s;
    };
    const auto Slower = [](Settings s) {
        s.assists.speed = 80;
        return s;
    };
    const struct {
        std::vector<std::string> command;
        int exitCode;
        // The steps run in order on one file, so each expectation carries the earlier changes;
        // SoundSettings takes music, effects, mute and ghost in that order. Each refused step
        // (exit 2) repeats the previous expectation, showing that it changed nothing. Volumes
        // accept 0 to 10, so 11 and -1 fail, and assist-speed takes 80 but not 85.
        Settings after;
    } steps[] = {
        {{"volume", "music", "3"}, 0, SoundSettings(3, 10, false, true)},
        {{"VOLUME", "Effects", "0"}, 0, SoundSettings(3, 0, false, true)},
        {{"mute", "on"}, 0, SoundSettings(3, 0, true, true)},
        {{"ghost", "off"}, 0, SoundSettings(3, 0, true, false)},
        {{"volume", "music", "11"}, 2, SoundSettings(3, 0, true, false)},
        {{"volume", "music", "-1"}, 2, SoundSettings(3, 0, true, false)},
        {{"volume", "voice", "5"}, 2, SoundSettings(3, 0, true, false)},
        {{"volume", "music"}, 2, SoundSettings(3, 0, true, false)},
        {{"mute", "yes"}, 2, SoundSettings(3, 0, true, false)},
        {{"ghost"}, 2, SoundSettings(3, 0, true, false)},
        {{"mute", "off"}, 0, SoundSettings(3, 0, false, false)},
        {{"language", "en"}, 0, InEnglish(SoundSettings(3, 0, false, false))},
        {{"language", "de"}, 2, InEnglish(SoundSettings(3, 0, false, false))},
        {{"assist-speed", "80"}, 0, Slower(InEnglish(SoundSettings(3, 0, false, false)))},
        {{"assist-speed", "85"}, 2, Slower(InEnglish(SoundSettings(3, 0, false, false)))},
    };
    for (const auto& step : steps) {
        const ConfigOutcome outcome = Run(step.command);
        EXPECT_EQ(outcome.exitCode, step.exitCode) << step.command[0] << outcome.errors;
        EXPECT_EQ(kept(), step.after) << step.command[0];
    }
    // No settings command touched the planted button map.
    EXPECT_EQ(Map(), Custom());
    const ConfigOutcome shown = Run({"settings"});
    EXPECT_NE(shown.out.find("music volume    3 of 10"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("ghost           off"), std::string::npos) << shown.out;
}

// A folder where a file should be is said to be one, and is not written over.
TEST_F(ConfigFileTest, AFolderInPlaceOfAFileIsSaidAndNotWritten) {
    // Folders are made at both file paths, so neither file can be read or written.
    fs::create_directory(file);
    fs::create_directory(folder / kSettingsFile);
    const std::string folderSaid = "is a folder, not a file";
    // Showing still exits 0 and reports the map as unusable instead of failing.
    const ConfigOutcome shown = Run({"show"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("is not usable (it " + folderSaid + ")"), std::string::npos)
        << shown.out;
    const ConfigOutcome settingsShown = Run({"settings"});
    EXPECT_EQ(settingsShown.exitCode, 0);
    EXPECT_NE(settingsShown.out.find(folderSaid), std::string::npos) << settingsShown.out;
    // Commands that would write, to the settings or to the map, exit with 1 and name the folder
    // problem, as other write failures do.
    for (const auto& words : {std::vector<std::string>{"mute", "on"}, {"reset"}}) {
        const ConfigOutcome refused = Run(words);
        EXPECT_EQ(refused.exitCode, 1) << words[0];
        EXPECT_NE(refused.errors.find(folderSaid), std::string::npos) << refused.errors;
    }
    EXPECT_TRUE(fs::is_directory(file));
}

// The game reads the file the tool writes in the game's folder.
TEST_F(ConfigFileTest, TheGameUsesTheWrittenMap) {
    // Without --file, the tool and the game use the working directory, so it is set to folder and
    // put back right after loading.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(RunConfigTool({"set", "jump", "key", "SPACE"}).exitCode, 0);
    EXPECT_EQ(RunConfigTool({"set", "pause", "pad", "Y"}).exitCode, 0);
    EXPECT_EQ(RunConfigTool({"volume", "effects", "4"}).exitCode, 0);
    LoadButtonMap();
    LoadSettings();
    fs::current_path(previous);
    EXPECT_EQ(settings.effectsVolume, 4);
    // settings and the button map are globals the game reads, so this test resets them to their
    // defaults for the tests after it.
    settings = {};
    // "pad Y" gave slot 5, matching the "5 (Y)" the show rows print.
    EXPECT_EQ(buttonKey[BUTTON_UP], 0x39);
    EXPECT_EQ(buttonPad[BUTTON_C], 5);
    // Untouched buttons keep their defaults, because the first set on a missing file starts from
    // DefaultButtonMap.
    EXPECT_EQ(buttonKey[BUTTON_Z], DefaultButtonMap().key[BUTTON_Z]);
    SetDefaultButtonMap();
}

// --- The settings folder, and the files of an earlier install moved into it ------------------

class SettingsFolderTest : public ::testing::Test {
  protected:
    // data plays the folder of an earlier install. UseSettingsFolder points the code straight at
    // config/pokotan without going through the variable.
    void SetUp() override {
        char pattern[] = "/tmp/pokotan-settings-XXXXXX";
        root = mkdtemp(pattern);
        data = root / "data";
        settingsFolder = root / "config" / "pokotan";
        fs::create_directories(data);
        fs::create_directories(settingsFolder);
        UseSettingsFolder(settingsFolder);
    }
    void TearDown() override {
        // Both the folder override and the variable are cleared, so later tests get the
        // working-directory behaviour again.
        UseSettingsFolder({});
        unsetenv(kSettingsFolderVariable);
        fs::remove_all(root);
    }
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file gives nullopt, so it can be told apart from an empty one, which the "an empty
    // earlier file" case needs.
    static std::optional<std::string> Read(const fs::path& path) {
        if (!fs::exists(path)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    fs::path root, data, settingsFolder;
};

// Each file is moved only where nothing is lost: a file already in the settings folder is kept
// and the earlier one with other bytes stays where it was; one with the same bytes is what a
// move cut short between the copy and the removal leaves, and goes.
TEST_F(SettingsFolderTest, EarlierFilesMoveOverAndNoneIsLost) {
    const struct {
        const char* what;
        std::optional<std::string> earlier, already;
        std::optional<std::string> earlierAfter, keptAfter;
        const char* said;  // nullptr: nothing
    } cases[] = {
        {"only the earlier file", "music 3\n", std::nullopt, std::nullopt, "music 3\n",
         "where the game keeps its settings now"},
        {"both, with other bytes", "music 3\n", "music 7\n", "music 3\n", "music 7\n",
         "is left as it was: the game uses"},
        {"both, the same bytes", "music 3\n", "music 3\n", std::nullopt, "music 3\n", nullptr},
        {"only the new file", std::nullopt, "music 7\n", std::nullopt, "music 7\n", nullptr},
        {"an empty earlier file", "", std::nullopt, std::nullopt, "", "moved"},
    };
    // Every case is run for both the settings file and the map file.
    for (const char* name : {kSettingsFile, kButtonMapFile}) {
        for (const auto& c : cases) {
            const std::string what = std::string(name) + ", " + c.what;
            // Both places are cleared first, so each case sees only the files it writes.
            fs::remove(data / name);
            fs::remove(settingsFolder / name);
            if (c.earlier) Write(data / name, *c.earlier);
            if (c.already) Write(settingsFolder / name, *c.already);
            const std::string said = Joined(MoveEarlierSettings(data));
            EXPECT_EQ(Read(data / name), c.earlierAfter) << what;
            EXPECT_EQ(Read(settingsFolder / name), c.keptAfter) << what;
            if (c.said) {
                EXPECT_NE(said.find(c.said), std::string::npos) << what << ": " << said;
                // Every message names the earlier file by its full path.
                EXPECT_NE(said.find((data / name).string()), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, "") << what;
            }
            // Every case ends with a file in the settings folder, so the game's path points there.
            EXPECT_EQ(SettingsFilePath(name), (settingsFolder / name).string()) << what;
            EXPECT_FALSE(fs::exists(settingsFolder / (std::string(name) + ".tmp"))) << what;
        }
    }
}

// A file that cannot be copied stays where it was and is the one the game goes on using.
TEST_F(SettingsFolderTest, AFileThatCannotMoveStaysInUse) {
    Write(data / kSettingsFile, "music 3\n");
    // 64 bytes of zeros stand in for a map file of the right length.
    Write(data / kButtonMapFile, std::string(64, '\0'));
    // A folder named settings.txt.tmp blocks the copy of the settings file only.
    fs::create_directory(settingsFolder / (std::string(kSettingsFile) + ".tmp"));
    const std::string said = Joined(MoveEarlierSettings(data));
    EXPECT_NE(said.find("cannot move " + (data / kSettingsFile).string()), std::string::npos)
        << said;
    EXPECT_EQ(Read(data / kSettingsFile), "music 3\n");
    EXPECT_FALSE(fs::exists(settingsFolder / kSettingsFile));
    // The bare name means the game keeps reading the file relative to where it runs, which is
    // where it stayed.
    EXPECT_EQ(SettingsFilePath(kSettingsFile), kSettingsFile);
    // The other file still moves.
    EXPECT_EQ(Read(settingsFolder / kButtonMapFile), std::string(64, '\0'));
    EXPECT_EQ(SettingsFilePath(kButtonMapFile), (settingsFolder / kButtonMapFile).string());
}

// The installed launcher names the settings folder; the game and pokotan-config make it, move
// the earlier files into it and use them there. Without an absolute folder named, the files
// stay in the folder the game runs in, as from the source tree.
TEST_F(SettingsFolderTest, TheNamedFolderIsMadeAndUsedByTheGameAndTheTool) {
    const fs::path previous = fs::current_path();
    // The earlier files are looked for in the working directory, so it is set to data.
    fs::current_path(data);
    const std::vector<std::uint8_t> custom = Encoded(Custom());
    Write(data / kButtonMapFile, std::string(custom.begin(), custom.end()));
    const fs::path named = root / "xdg config" / "pokotan";
    // The named folder is absolute, has a space in its path and does not exist yet, so
    // OpenSettingsFolder must create it.
    setenv(kSettingsFolderVariable, named.c_str(), 1);
    const std::string said = Joined(OpenSettingsFolder());
    EXPECT_NE(said.find("moved"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(data / kButtonMapFile));
    LoadButtonMap();
    EXPECT_EQ(CurrentButtonMap(), Custom());
    const ConfigOutcome shown = RunConfigTool({"show"});
    // rfind from position 0 returning 0 means the output starts with the map file's full path in
    // the named folder.
    EXPECT_EQ(shown.out.rfind((named / kButtonMapFile).string(), 0), 0u) << shown.out;
    EXPECT_EQ(RunConfigTool({"mute", "on"}).exitCode, 0);
    EXPECT_NE(Read(named / kSettingsFile).value_or("").find("mute on"), std::string::npos);
    EXPECT_EQ(Joined(OpenSettingsFolder()), "") << "a second start has nothing to move";

    // An empty or relative value is ignored: nothing is moved and files keep their bare names.
    for (const char* unused : {"", "relative/pokotan"}) {
        setenv(kSettingsFolderVariable, unused, 1);
        EXPECT_EQ(Joined(OpenSettingsFolder()), "") << unused;
        EXPECT_EQ(SettingsFilePath(kSettingsFile), kSettingsFile) << unused;
    }
    // A plain file stands where the folder should be made, so making it fails and the paths fall
    // back to bare names.
    Write(root / "a file", "");
    setenv(kSettingsFolderVariable, (root / "a file").c_str(), 1);
    EXPECT_NE(Joined(OpenSettingsFolder()).find("cannot make the settings folder"),
              std::string::npos);
    EXPECT_EQ(SettingsFilePath(kButtonMapFile), kButtonMapFile);
    fs::current_path(previous);
    // The map loaded from Custom is global, so it is reset to the defaults.
    SetDefaultButtonMap();
}

}  // namespace
