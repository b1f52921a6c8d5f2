// Every file a player can damage or edit by hand: the game starts from it, plays a scripted
// minute, says what it did not accept and carries on. And the records file, written by a process
// that is killed at random moments, is always whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "records/records.h"
#include "support/sim_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinute = 3750;  // frames of 16 ms

// The title and its high-score screen; an endless run lost without a single jump, whose distance
// is written to datasave.dat; the retry menu back to the title, which reads the file again; a run
// of the first course, paused and left for the title; the high-score screen once more.
constexpr const char* kMinuteScript =
    "30 tap Z\n50 tap DOWN\n60 tap DOWN\n70 tap Z\n130 tap X\n"
    "150 tap DOWN\n160 tap Z\n"
    "1150 tap DOWN\n1160 tap Z\n"
    "1350 tap Z\n1370 tap Z\n1390 tap Z\n"
    "1700 tap C\n1720 tap DOWN\n1730 tap DOWN\n1740 tap Z\n"
    "1900 tap Z\n1920 tap DOWN\n1930 tap DOWN\n1940 tap Z\n";
constexpr int kEndlessRunFrame = 300;  // the endless run is under way
constexpr int kSavedFrame = 1100;      // its distance has been written

// Little-endian int32 fields, as both binary files hold them.
std::string Ints(std::initializer_list<std::int64_t> values) {
    std::string bytes;
    for (const std::int64_t value : values) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    return bytes;
}

const std::string kDefaultButtons =
    Ints({1, 2, 3, 0, 7, 6, 4, 8, 203, 205, 200, 208, 44, 45, 46, 30});
const std::string kSomeRecords = Ints({0, 83456, 95123, 120001, 4321});

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string ShippedMap(const std::string& name) {
    return ReadFile(fs::path(POKOTAN_DATA_DIR) / "csv" / (name + ".csv"));
}

// Everything the game logged during the run, in order.
std::string Logged(const SimRun& run) {
    std::string all;
    for (const Json& frame : run.frames) {
        for (const Json& text : frame["log"].array()) all += text.string();
    }
    return all;
}

// A damaged file, what the game must say about it, and what else must hold afterwards.
struct BadFile {
    const char* row;
    std::map<std::string, std::string> files;     // planted in the game folder
    std::map<std::string, std::string> mapFiles;  // csv/<name>.csv replacing the shipped map
    std::function<void(const fs::path& folder)> prepare;  // anything files cannot express
    std::string message;                                  // "" when the game says nothing
    std::function<void(const SimRun& run)> check;
};

std::ostream& operator<<(std::ostream& out, const BadFile& row) { return out << row.row; }

// "one byte short" -> "OneByteShort", for the test's name.
std::string RowName(const ::testing::TestParamInfo<BadFile>& info) {
    std::string name;
    bool upper = true;
    for (const char c : std::string(info.param.row)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

void MakeDirectory(const fs::path& folder, const char* path) {
    fs::create_directories(folder / path);
}

// The folder's csv/ is always a copy, so a row may remove or replace the files in it. Without
// drawing the trace is the same; the rows whose damage reaches the pictures are drawn.
SimRun RunMinute(const BadFile& row, bool draw, fs::path folder = {}) {
    if (folder.empty()) {
        folder = MakeGameFolder(
            row.mapFiles.empty() ? std::map<std::string, std::string>{{"main", ShippedMap("main")}}
                                 : row.mapFiles);
    }
    if (row.prepare) row.prepare(folder);
    SimRequest request;
    request.frames = kMinute;
    request.input = kMinuteScript;
    request.files = row.files;
    request.folder = folder;
    request.draw = draw;
    return RunSim(request);
}

// The game started, played its minute to the last frame and ended normally, having said the
// expected message (or nothing at all, when none is expected).
void ExpectMinutePlayed(const BadFile& row, const SimRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.frames.size(), static_cast<std::size_t>(kMinute)) << run.errors;
    EXPECT_EQ(run.frame(kMinute)["frame"].integer(), kMinute);
    const std::string logged = Logged(run);
    if (row.message.empty()) {
        EXPECT_EQ(logged, "");
    } else {
        EXPECT_NE(logged.find(row.message), std::string::npos) << "logged: " << logged;
    }
    if (row.check) row.check(run);
}

// The scripted endless run took place, so the button map in use is the default one.
void DefaultButtonsWorked(const SimRun& run) {
    EXPECT_EQ(run.frame(kEndlessRunFrame)["stageNo"].integer(), 1);
    EXPECT_EQ(run.frame(kEndlessRunFrame)["gameMode"].integer(), 3);
    EXPECT_NE(run.firstFrame("playState", 2), 0) << "the endless run never ended";
}

std::function<void(const SimRun&)> RecordsOnStart(std::array<int, 3> times, int distance) {
    return [=](const SimRun& run) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(run.frame(1)["bestTime"][i].integer(), times[i]);
        EXPECT_EQ(run.frame(1)["bestDistance"].integer(), distance);
    };
}

// After the endless run the file holds the records in memory, whole.
void SavedWhole(const SimRun& run) {
    const std::string bytes = run.file("datasave.dat");
    ASSERT_EQ(bytes.size(), kSaveRecordBytes);
    const Json& frame = run.frame(kSavedFrame);
    EXPECT_EQ(bytes, Ints({frame["congUnlocked"].integer(), frame["bestTime"][0].integer(),
                           frame["bestTime"][1].integer(), frame["bestTime"][2].integer(),
                           frame["bestDistance"].integer()}));
}

class DamagedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedFile, GamePlaysItsMinuteAndSaysWhatItRefused) {
    ExpectMinutePlayed(GetParam(), RunMinute(GetParam(), false));
}

// Maps, pictures and sounds: what they damage reaches the drawing, so these minutes are drawn.
class DamagedDrawnFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedDrawnFile, GamePlaysItsMinuteAndSaysWhatItRefused) {
    ExpectMinutePlayed(GetParam(), RunMinute(GetParam(), true));
}

const std::string kConfigRefused = "configsave.dat is not used: ";

INSTANTIATE_TEST_SUITE_P(
    ConfigSave, DamagedFile,
    ::testing::Values(
        BadFile{"missing", {}, {}, {}, "", DefaultButtonsWorked},
        BadFile{"empty",
                {{"configsave.dat", ""}},
                {},
                {},
                kConfigRefused + "it has 0 of its 64 bytes; the default buttons apply",
                DefaultButtonsWorked},
        BadFile{"one byte",
                {{"configsave.dat", "\x01"}},
                {},
                {},
                "it has 1 of its 64 bytes",
                DefaultButtonsWorked},
        BadFile{"one byte short",
                {{"configsave.dat", kDefaultButtons.substr(0, 63)}},
                {},
                {},
                "it has 63 of its 64 bytes",
                DefaultButtonsWorked},
        // Bytes after the 64th are not read: the map in it is the default one.
        BadFile{"longer",
                {{"configsave.dat", kDefaultButtons + "extra bytes"}},
                {},
                {},
                "",
                DefaultButtonsWorked},
        BadFile{"all 0xFF",
                {{"configsave.dat", std::string(64, '\xff')}},
                {},
                {},
                "button 0 has pad slot -1 (0..15 allowed)",
                DefaultButtonsWorked},
        BadFile{"negative slot",
                {{"configsave.dat", Ints({1, 2, -7, 0, 7, 6, 4, 8}) + kDefaultButtons.substr(32)}},
                {},
                {},
                "button 2 has pad slot -7 (0..15 allowed)",
                DefaultButtonsWorked},
        BadFile{"slot above 15",
                {{"configsave.dat", Ints({1, 2, 3, 0, 16, 6, 4, 8}) + kDefaultButtons.substr(32)}},
                {},
                {},
                "button 4 has pad slot 16 (0..15 allowed)",
                DefaultButtonsWorked},
        BadFile{"huge slot",
                {{"configsave.dat",
                  Ints({1, 2, 3, 0, 7, 6, 4, 2147483647}) + kDefaultButtons.substr(32)}},
                {},
                {},
                "button 7 has pad slot 2147483647",
                DefaultButtonsWorked},
        BadFile{"scan code above 255",
                {{"configsave.dat",
                  kDefaultButtons.substr(0, 32) + Ints({203, 205, 200, 208, 256, 45, 46, 30})}},
                {},
                {},
                "button 4 has key code 256 (0..255 allowed)",
                DefaultButtonsWorked},
        BadFile{"negative scan code",
                {{"configsave.dat",
                  kDefaultButtons.substr(0, 32) + Ints({203, 205, 200, 208, 44, 45, 46, -1})}},
                {},
                {},
                "button 7 has key code -1 (0..255 allowed)",
                DefaultButtonsWorked},
        // A folder opens but reads nothing.
        BadFile{"a directory",
                {},
                {},
                [](const fs::path& folder) { MakeDirectory(folder, "configsave.dat"); },
                kConfigRefused + "it is a folder, not a file; the default buttons apply",
                DefaultButtonsWorked}),
    RowName);

const std::string kSaveShort = "datasave.dat has ";
const std::string kWriteFailed = "ファイル取得に失敗";

INSTANTIATE_TEST_SUITE_P(
    DataSave, DamagedFile,
    ::testing::Values(
        BadFile{"missing",
                {},
                {},
                {},
                "",
                [](const SimRun& run) {
                    RecordsOnStart({599999, 599999, 599999}, 0)(run);
                    SavedWhole(run);
                }},
        // The records in memory (the defaults) are kept and said so once, though the title reads
        // the file twice; the endless run then replaces the file with a whole one.
        BadFile{"empty",
                {{"datasave.dat", ""}},
                {},
                {},
                kSaveShort + "0 of its 20 bytes; the records in memory are kept\n",
                [](const SimRun& run) {
                    RecordsOnStart({599999, 599999, 599999}, 0)(run);
                    SavedWhole(run);
                }},
        BadFile{"one byte",
                {{"datasave.dat", "\x01"}},
                {},
                {},
                kSaveShort + "1 of its 20 bytes",
                SavedWhole},
        BadFile{"one byte short",
                {{"datasave.dat", kSomeRecords.substr(0, 19)}},
                {},
                {},
                kSaveShort + "19 of its 20 bytes",
                RecordsOnStart({599999, 599999, 599999}, 0)},
        BadFile{"longer",
                {{"datasave.dat", kSomeRecords + "tail"}},
                {},
                {},
                "",
                [](const SimRun& run) {
                    RecordsOnStart({83456, 95123, 120001}, 4321)(run);
                    SavedWhole(run);
                }},
        // Values are used as they are: the high-score screen caps what it shows, and the
        // endless run's file holds them unchanged.
        BadFile{"all 0xFF",
                {{"datasave.dat", std::string(20, '\xff')}},
                {},
                {},
                "",
                [](const SimRun& run) {
                    RecordsOnStart({-1, -1, -1}, -1)(run);
                    SavedWhole(run);
                }},
        BadFile{"out of range",
                {{"datasave.dat", Ints({7, -5, 2147483647, -2147483648LL, 999999999})}},
                {},
                {},
                "",
                [](const SimRun& run) {
                    RecordsOnStart({-5, 2147483647, -2147483647 - 1}, 999999999)(run);
                    SavedWhole(run);
                }},
        // A folder opens but reads nothing; nor can it be replaced, so the save fails and says so.
        BadFile{
            "a directory",
            {},
            {},
            [](const fs::path& folder) { MakeDirectory(folder, "datasave.dat"); },
            "datasave.dat is a folder, not a file; the records in memory are kept\n" + kWriteFailed,
            [](const SimRun& run) { EXPECT_TRUE(fs::is_directory(run.folder / "datasave.dat")); }},
        // The save cannot be written: the old file stays whole and the game goes on.
        BadFile{"temporary file cannot be made",
                {{"datasave.dat", kSomeRecords}},
                {},
                [](const fs::path& folder) { MakeDirectory(folder, "datasave.dat.tmp"); },
                kWriteFailed,
                [](const SimRun& run) {
                    EXPECT_EQ(run.file("datasave.dat"), kSomeRecords);
                    DefaultButtonsWorked(run);
                }},
        BadFile{"disk full",
                {{"datasave.dat", kSomeRecords}},
                {},
                [](const fs::path& folder) {
                    fs::create_symlink("/dev/full", folder / "datasave.dat.tmp");
                },
                kWriteFailed,
                [](const SimRun& run) {
                    EXPECT_EQ(run.file("datasave.dat"), kSomeRecords);
                    DefaultButtonsWorked(run);
                }}),
    RowName);

const std::string kMainMap = "./csv/main.csv: ";

// The run stage has its player only when its map was read whole enough to name it.
std::function<void(const SimRun&)> RunStageHasPlayer(bool player) {
    return [=](const SimRun& run) {
        EXPECT_EQ(run.frame(kEndlessRunFrame)["stageNo"].integer(), 1);
        EXPECT_EQ(run.object(kEndlessRunFrame, "zenta") != nullptr, player);
    };
}

std::string MainMapWith(const std::string& cell0) {
    std::string text = ShippedMap("main");
    return cell0 + text.substr(text.find(','));
}

INSTANTIATE_TEST_SUITE_P(
    MapFile, DamagedFile,
    ::testing::Values(
        BadFile{"missing",
                {},
                {},
                [](const fs::path& folder) { fs::remove(folder / "csv" / "main.csv"); },
                "read errer\n",
                RunStageHasPlayer(false)},
        BadFile{"empty",
                {},
                {{"main", ""}},
                {},
                kMainMap + "the file ends 192 cell(s) early; they are left empty",
                RunStageHasPlayer(false)},
        BadFile{"one byte",
                {},
                {{"main", "0"}},
                {},
                kMainMap + "the file ends 191 cell(s) early",
                RunStageHasPlayer(false)},
        // Only the line end of the last row is missing: every cell is still there.
        BadFile{"one byte short",
                {},
                {{"main", ShippedMap("main").substr(0, ShippedMap("main").size() - 1)}},
                {},
                "",
                RunStageHasPlayer(true)},
        BadFile{"longer",
                {},
                {{"main", ShippedMap("main") + ShippedMap("title")}},
                {},
                "",
                RunStageHasPlayer(true)},
        BadFile{"all 0xFF",
                {},
                {{"main", std::string(600, '\xff')}},
                {},
                kMainMap +
                    "1 cell(s) longer than 15 bytes left empty (first at row 0, column 0)\n" +
                    kMainMap + "the file ends 191 cell(s) early",
                RunStageHasPlayer(false)},
        BadFile{"a directory",
                {},
                {},
                [](const fs::path& folder) {
                    fs::remove(folder / "csv" / "main.csv");
                    MakeDirectory(folder, "csv/main.csv");
                },
                kMainMap + "the file ends 192 cell(s) early",
                RunStageHasPlayer(false)},
        BadFile{"over-long cell",
                {},
                {{"main", MainMapWith("backimg:-1xxxxxxxxxxxxxxxxxxx")}},
                {},
                kMainMap + "1 cell(s) longer than 15 bytes left empty (first at row 0, column 0)",
                RunStageHasPlayer(true)},
        BadFile{"ends early",
                {},
                {{"main", ShippedMap("main").substr(0, 500)}},
                {},
                kMainMap + "the file ends",
                RunStageHasPlayer(true)},
        // 200 empty cells: an empty stage, nothing to complain about.
        BadFile{"only commas",
                {},
                {{"main", std::string(200, ',')}},
                {},
                "",
                RunStageHasPlayer(false)}),
    RowName);

// The player's settings: a line the game does not know is named and left at its default.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DamagedFile,
    ::testing::Values(BadFile{"all 0xFF",
                              {{"settings.txt", std::string(64, '\xff')}},
                              {},
                              {},
                              // Escaped, and cut after 40 of the 64 bytes.
                              "settings.txt: line 1 '" + Repeated("\\xFF", 40) +
                                  "…' is not a setting the game knows",
                              [](const SimRun& run) {
                                  DefaultButtonsWorked(run);
                                  EXPECT_EQ(run.errors.find('\xff'), std::string::npos);
                              }},
                      BadFile{"out of range",
                              {{"settings.txt", "music 99\neffects -3\nmute maybe\n"}},
                              {},
                              {},
                              "settings.txt: line 1: music 99: 0 to 10; left as it was\n"
                              "settings.txt: line 2: effects -3: 0 to 10; left as it was\n"
                              "settings.txt: line 3: mute maybe: on or off; left as it was",
                              DefaultButtonsWorked},
                      BadFile{"a directory",
                              {},
                              {},
                              [](const fs::path& folder) { MakeDirectory(folder, "settings.txt"); },
                              "settings.txt is a folder, not a file",
                              DefaultButtonsWorked}),
    RowName);

// A course's best run, raced as its ghost: a file that is no replay of this game is said once
// and the course is raced without a ghost.
const std::string kGhostRefused = "best-short.replay is not used for the ghost: ";

INSTANTIATE_TEST_SUITE_P(
    BestReplay, DamagedFile,
    ::testing::Values(
        BadFile{"empty",
                {{"best-short.replay", ""}},
                {},
                {},
                kGhostRefused + "it is too short to be a replay",
                DefaultButtonsWorked},
        BadFile{"not a replay",
                {{"best-short.replay", kSomeRecords}},
                {},
                {},
                kGhostRefused + "it is not a replay of this game",
                DefaultButtonsWorked},
        BadFile{"a later format",
                {{"best-short.replay", std::string("PKRP\x09") + std::string(300, '\0')}},
                {},
                {},
                kGhostRefused + "it is a replay of format 9, this game reads 1 and 2",
                DefaultButtonsWorked},
        BadFile{"ends early",
                {{"best-short.replay", std::string("PKRP\x01\x05") + "1.0.0"}},
                {},
                {},
                kGhostRefused + "it ends too early",
                DefaultButtonsWorked},
        BadFile{"a directory",
                {},
                {},
                [](const fs::path& folder) { MakeDirectory(folder, "best-short.replay"); },
                kGhostRefused + "it is a folder, not a file",
                DefaultButtonsWorked}),
    RowName);

// Numbers saturate, tiles the sheet does not have are drawn as nothing, an unknown name makes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    MapValues, DamagedDrawnFile,
    ::testing::Values(BadFile{
        "out of range",
        {},
        {{"main", MainMapWith("-99999999999,99999999999,1230,-2147483648,nobody:99999")}},
        {},
        "",
        RunStageHasPlayer(true)}),
    RowName);

// Replaces the folder's links to the shipped pictures and sounds with copies, one file of them
// damaged: removed when `bytes` is absent, else rewritten with them.
std::function<void(const fs::path&)> DamagedAsset(const char* path,
                                                  std::optional<std::string> bytes) {
    return [=](const fs::path& folder) {
        for (const char* sub : {"gazo", "oto"}) {
            fs::remove(folder / sub);
            fs::copy(fs::path(POKOTAN_DATA_DIR) / sub, folder / sub, fs::copy_options::recursive);
        }
        fs::remove(folder / path);
        if (bytes) std::ofstream(folder / path, std::ios::binary) << *bytes;
    };
}

const std::string kNotAPicture = "cannot load the picture ./gazo/";
const std::string kNotASound = "cannot load the sound ./oto/";
const std::string kText = "this is a note, not a picture or a sound\n";

INSTANTIATE_TEST_SUITE_P(
    Asset, DamagedDrawnFile,
    ::testing::Values(BadFile{"picture missing",
                              {},
                              {},
                              DamagedAsset("gazo/敵.png", std::nullopt),
                              kNotAPicture + "敵.png\n",
                              DefaultButtonsWorked},
                      // The player's sheet is loaded twice, the second time mirrored: two messages.
                      BadFile{"player picture missing",
                              {},
                              {},
                              DamagedAsset("gazo/みけ.png", std::nullopt),
                              kNotAPicture + "みけ.png\n" + kNotAPicture + "みけ.png\n",
                              DefaultButtonsWorked},
                      BadFile{"picture of zero bytes",
                              {},
                              {},
                              DamagedAsset("gazo/小物.png", ""),
                              kNotAPicture + "小物.png\n",
                              DefaultButtonsWorked},
                      BadFile{"picture not a PNG",
                              {},
                              {},
                              DamagedAsset("gazo/マップ.png", kText),
                              kNotAPicture + "マップ.png\n",
                              DefaultButtonsWorked},
                      BadFile{"sound missing",
                              {},
                              {},
                              DamagedAsset("oto/se/janp.wav", std::nullopt),
                              kNotASound + "se/janp.wav\n",
                              DefaultButtonsWorked},
                      BadFile{"sound of zero bytes",
                              {},
                              {},
                              DamagedAsset("oto/se/SE_雷.wav", ""),
                              kNotASound + "se/SE_雷.wav\n",
                              DefaultButtonsWorked},
                      BadFile{"sound not a WAV",
                              {},
                              {},
                              DamagedAsset("oto/se/tdamage.wav", kText),
                              kNotASound + "se/tdamage.wav\n",
                              DefaultButtonsWorked},
                      BadFile{"music not an MP3",
                              {},
                              {},
                              DamagedAsset("oto/piano.mp3", kText),
                              kNotASound + "piano.mp3\n",
                              DefaultButtonsWorked}),
    RowName);

// A map saved with CR LF line ends plays like the shipped one: every cell ending a line keeps its
// carriage return, which a number ignores, so the same objects are made in every frame and
// nothing is reported.
TEST(CrLfMap, PlaysLikeTheShippedMap) {
    std::string crlf;
    for (const char c : ShippedMap("main"))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    SimRequest request;
    request.frames = kEndlessRunFrame;
    request.input = kMinuteScript;
    const SimRun shipped = RunSim(request);
    request.mapFiles = {{"main", crlf}};
    const SimRun edited = RunSim(request);
    ASSERT_EQ(edited.frames.size(), shipped.frames.size());
    EXPECT_EQ(Logged(edited), "");
    for (int n = 1; n <= kEndlessRunFrame; ++n) {
        ASSERT_EQ(edited.frame(n)["objects"].size(), shipped.frame(n)["objects"].size()) << n;
    }
}

// Without read permission a file cannot be opened: the game goes on as if it were missing.
TEST(UnreadableFile, ReadsAsMissing) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads any file whatever its permissions";
    }
    const fs::path folder = MakeGameFolder({{"main", ShippedMap("main")}});
    std::ofstream(folder / "configsave.dat", std::ios::binary) << kDefaultButtons;
    std::ofstream(folder / "datasave.dat", std::ios::binary) << kSomeRecords;
    for (const char* name : {"configsave.dat", "datasave.dat", "csv/main.csv"}) {
        fs::permissions(folder / name, fs::perms::none);
    }
    const BadFile row{"unreadable", {}, {}, {}, "read errer\n", RunStageHasPlayer(false)};
    ExpectMinutePlayed(row, RunMinute(row, false, folder));
}

// A record whose fields all follow from its number, so that a file mixing two records, or
// holding a part of one, shows. Each number's record is better than the one before in every
// field, as a save keeps the better of the file's and the memory's.
constexpr std::int32_t kLastNumbered = kMaxScore;
SaveRecord NumberedRecord(std::int32_t n) {
    SaveRecord record;
    record.congUnlocked = n > 0 ? 1 : 0;
    for (int i = 0; i < kCourseCount; ++i) record.bestTime[i] = kNoRecordTime - n * (i + 2);
    record.bestDistance = n;
    return record;
}

void SetRecordsInMemory(const SaveRecord& record) {
    congUnlocked = record.congUnlocked;
    std::copy(std::begin(record.bestTime), std::end(record.bestTime), bestTime);
    bestDistance = record.bestDistance;
}

std::string Bytes(const SaveRecord& record) {
    const auto bytes = EncodeSaveRecord(record);
    return std::string(bytes.begin(), bytes.end());
}

// Runs in the current folder until killed: saves records first, first + 1, ... through the
// game's own save, and reports each number on `report` once its save has returned.
[[noreturn]] void SaveRecordsUntilKilled(std::int32_t first, int report) {
    constexpr std::int32_t kStarted = -1;
    if (write(report, &kStarted, sizeof kStarted) == sizeof kStarted) {
        for (std::int32_t n = first; n <= kLastNumbered; ++n) {
            SetRecordsInMemory(NumberedRecord(n));
            WriteSaveFile();
            if (write(report, &n, sizeof n) != sizeof n) break;
        }
    }
    _exit(0);
}

// Microseconds one save takes here, on average, with its syncs to the disk.
int MeasureSave() {
    constexpr int kSaves = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kSaves; ++n) WriteSaveFile();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::max<int>(
        50, static_cast<int>(
                std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / kSaves));
}

// Runs `game` in a child process with its console lines going to `log`.
template <typename Game>
pid_t StartGame(const fs::path& log, Game game) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int console = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (console < 0 || dup2(console, STDERR_FILENO) < 0) _exit(1);
    game();
    _exit(0);
}

// Starts a game saving record after record from `inFile` + 1, kills it `delay` microseconds after
// its first save began, and gives the last record it said it saved (`inFile` when none was).
std::int32_t KillWhileSaving(std::int32_t inFile, int delay) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const pid_t child = StartGame("killed.log", [&] {
        close(report[0]);
        SaveRecordsUntilKilled(inFile + 1, report[1]);
    });
    close(report[1]);
    if (child < 0) {
        ADD_FAILURE() << "the game could not be started";
        close(report[0]);
        return inFile;
    }
    std::int32_t saved = 0;
    EXPECT_EQ(read(report[0], &saved, sizeof saved), static_cast<ssize_t>(sizeof saved));
    usleep(static_cast<useconds_t>(delay));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    saved = inFile;
    for (std::int32_t n = 0; read(report[0], &n, sizeof n) == sizeof n;) saved = n;
    close(report[0]);
    return saved;
}

// The save is killed a few hundred times at random moments within its first few saves: every
// time the file is exactly 20 bytes and holds the last record saved or the one being saved,
// never a mix or a part. Both dangerous moments must have been hit: a kill that left the
// temporary file behind, and one after the rename but before the save returned.
TEST(KilledSave, LeavesTheLastOrTheNewRecordWhole) {
    constexpr int kKills = 300;
    const fs::path previousFolder = fs::current_path();
    fs::current_path(MakeGameFolder());
    SetRecordsInMemory(NumberedRecord(0));
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3 * MeasureSave());
    std::int32_t inFile = 0;
    int temporaryLeft = 0;      // killed between making the temporary file and the rename
    int renamedUnreported = 0;  // killed after the rename, before the save returned
    for (int k = 0; k < kKills; ++k) {
        const std::int32_t saved = KillWhileSaving(inFile, delayMicroseconds(random));
        ASSERT_FALSE(HasFailure()) << "kill " << k;

        const std::string bytes = ReadFile("datasave.dat");
        ASSERT_EQ(bytes.size(), kSaveRecordBytes) << "kill " << k;
        const auto record = DecodeSaveRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(record);
        const std::int32_t held = record->bestDistance;
        ASSERT_TRUE(held == saved || held == saved + 1)
            << "kill " << k << ": the file holds record " << held << " after record " << saved;
        ASSERT_EQ(bytes, Bytes(NumberedRecord(held))) << "kill " << k << ": a mixed record";
        temporaryLeft += fs::exists("datasave.dat.tmp");
        renamedUnreported += held == saved + 1;
        fs::remove("datasave.dat.tmp");
        inFile = held;
    }
    fs::current_path(previousFolder);
    EXPECT_GT(temporaryLeft, 0);
    EXPECT_GT(renamedUnreported, 0);
    std::cout << "[ kill test ] " << kKills << " kills over " << inFile
              << " saves: " << temporaryLeft << " left the temporary file, " << renamedUnreported
              << " came after the rename\n";
}

// A read-only game folder: the save cannot replace the file, says so, and leaves it as it was.
TEST(ReadOnlyFolder, KeepsTheOldFileAndSaysSo) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, which writes into any folder; the rows 'temporary "
                        "file cannot be made' and 'disk full' fail the save for root too";
    }
    const fs::path previousFolder = fs::current_path();
    const fs::path folder = MakeGameFolder();
    std::ofstream(folder / "datasave.dat", std::ios::binary) << kSomeRecords;
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    fs::current_path(folder);
    std::vector<std::string> logged;
    SetLogListener([&logged](const std::string& text) { logged.push_back(text); });
    SetRecordsInMemory(NumberedRecord(5));
    WriteSaveFile();
    SetLogListener(nullptr);
    fs::current_path(previousFolder);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(logged, std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(ReadFile(folder / "datasave.dat"), kSomeRecords);
}

std::optional<SaveRecord> RecordIn(const std::string& bytes) {
    return DecodeSaveRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Two games started from the same file save in turn, each a better time on another course: the
// file keeps both, and the game that saved last shows the other's time too.
TEST(TwoGames, SavingInTurnKeepsBothBestTimes) {
    const fs::path previousFolder = fs::current_path();
    const fs::path folder = MakeGameFolder();
    fs::current_path(folder);
    std::ofstream("datasave.dat", std::ios::binary) << kSomeRecords;
    ReadSaveFile();
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        bestTime[1] = 90000;
        WriteSaveFile();
        _exit(0);
    }
    int status = 0;
    waitpid(other, &status, 0);
    bestTime[0] = 80000;
    WriteSaveFile();
    fs::current_path(previousFolder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(folder / "datasave.dat"), Ints({0, 80000, 90000, 120001, 4321}));
    EXPECT_EQ(bestTime[0], 80000);
    EXPECT_EQ(bestTime[1], 90000);
}

// Processes that keep the machine's cores busy beside a test while the object lives, as on a
// loaded machine; each also ends by itself after a minute, should the test be stopped first.
class BusyMachine {
  public:
    static constexpr int kProcesses = 4;

    BusyMachine() {
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                alarm(60);
                for (std::atomic<unsigned> spin = 0;;) spin.fetch_add(1, std::memory_order_relaxed);
            }
            EXPECT_GT(child, 0);
            busy_.push_back(child);
        }
    }
    ~BusyMachine() {
        for (const pid_t child : busy_) kill(child, SIGKILL);
        for (const pid_t child : busy_) waitpid(child, nullptr, 0);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

  private:
    std::vector<pid_t> busy_;
};

// What saves left beside the records in the current folder: waiting files and temporaries.
std::vector<std::string> LeftBeside() {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.find(".waiting.") != std::string::npos || name.ends_with(".tmp"))
            left.push_back(name);
    }
    return left;
}

// How often the console lines say `words`.
int Said(const std::string& lines, const std::string& words) {
    int count = 0;
    for (auto at = lines.find(words); at != std::string::npos; at = lines.find(words, at + 1))
        ++count;
    return count;
}

// The two games play up to this many rounds each, for at most this long (a slow machine, or a
// build with the sanitizers, plays fewer).
constexpr int kMostRounds = 1000;
constexpr auto kPlayTime = std::chrono::seconds(10);
constexpr int kUnlockRound = 50;

// What game 0 or 1 has made by the end of a round: each round betters every record, and the two
// games take turns at holding the best of each field, so that neither game alone holds all the
// bests at any time. Game 1 reaches the closing screen at its 50th round.
SaveRecord MadeBy(int game, int round) {
    const auto step = [&](int field) { return 2 * round + (game + field) % 2; };
    SaveRecord record;
    record.congUnlocked = game == 1 && round >= kUnlockRound ? 1 : 0;
    for (int i = 0; i < kCourseCount; ++i) record.bestTime[i] = 500000 - 37 * step(i);
    record.bestDistance = 100 + 13 * step(kCourseCount);
    return record;
}

// A game that plays its rounds as soon as `start` closes, saving after each as the game does
// after a goal, with whatever better record the round made kept in memory; it reports the last
// round it played on `report`.
void PlayRoundsAndSave(int game, int start, int report) {
    char go = 0;
    if (read(start, &go, 1) < 0) _exit(1);
    const auto end = std::chrono::steady_clock::now() + kPlayTime;
    int round = 0;
    for (; round < kMostRounds && (round == 0 || std::chrono::steady_clock::now() < end); ++round) {
        const SaveRecord made = MadeBy(game, round);
        congUnlocked = std::max<int>(congUnlocked, made.congUnlocked);
        for (int i = 0; i < kCourseCount; ++i)
            bestTime[i] = std::min<int>(bestTime[i], made.bestTime[i]);
        bestDistance = std::max<int>(bestDistance, made.bestDistance);
        WriteSaveFile();
    }
    const int last = round - 1;
    if (write(report, &last, sizeof last) != sizeof last) _exit(1);
}

bool NoWorse(const SaveRecord& now, const SaveRecord& before) {
    bool noWorse =
        now.congUnlocked >= before.congUnlocked && now.bestDistance >= before.bestDistance;
    for (int i = 0; i < kCourseCount; ++i) noWorse &= now.bestTime[i] <= before.bestTime[i];
    return noWorse;
}

// Another copy of the game that holds the records' lock until told to let go.
class LockHolder {
  public:
    LockHolder() {
        int held[2];
        EXPECT_EQ(pipe(held), 0);
        EXPECT_EQ(pipe(release_), 0);
        child_ = fork();
        if (child_ == 0) {
            const int lock = open("datasave.dat.lock", O_RDWR | O_CREAT, 0666);
            char go = 0;
            if (lock < 0 || flock(lock, LOCK_EX) != 0 || write(held[1], &go, 1) != 1) _exit(1);
            if (read(release_[0], &go, 1) < 0) _exit(1);
            _exit(0);
        }
        char ready = 0;
        EXPECT_EQ(read(held[0], &ready, 1), 1);
        close(held[0]);
        close(held[1]);
    }
    ~LockHolder() { LetGo(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void LetGo() {
        if (child_ <= 0) return;
        const char go = 1;
        EXPECT_EQ(write(release_[1], &go, 1), 1);
        waitpid(child_, nullptr, 0);
        close(release_[0]);
        close(release_[1]);
        child_ = -1;
    }

  private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
};

// While another copy of the game holds the lock, a save returns at once, without waiting for
// it, and leaves datasave.dat as it was: the records go to a waiting file beside it, and the
// console says where. Whichever copy next holds the lock merges that file and removes it: this
// copy at its next save or at its next start, or another copy at its save.
TEST(HeldLock, TheSaveWaitsInAFileOfItsOwnUntilTheNextSaveOrStart) {
    const struct {
        const char* what;
        std::function<void()> next;
    } cases[] = {
        {"this copy's next save", [] { WriteSaveFile(); }},
        {"this copy's next start",
         [] {
             SetDefaultRecords();
             ReadSaveFile();
         }},
        {"another copy's save",
         [] {
             const pid_t other = fork();
             if (other == 0) {
                 SetDefaultRecords();
                 WriteSaveFile();
                 _exit(0);
             }
             waitpid(other, nullptr, 0);
             ReadSaveFile();
         }},
    };
    const fs::path previousFolder = fs::current_path();
    for (const auto& c : cases) {
        fs::current_path(MakeGameFolder());
        SetDefaultRecords();
        WriteSaveFile();
        const std::string before = ReadFile("datasave.dat");
        LockHolder other;
        bestDistance = 777;
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        WriteSaveFile();
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string waiting = ReadFile("datasave.dat");
        const std::vector<std::string> left = LeftBeside();
        other.LetGo();
        c.next();
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string after = ReadFile("datasave.dat");
        EXPECT_LT(took, std::chrono::milliseconds(200)) << c.what << ": the save held up the frame";
        EXPECT_EQ(waiting, before) << c.what;
        ASSERT_EQ(left.size(), 1u) << c.what;
        EXPECT_TRUE(left[0].starts_with("datasave.dat.waiting.")) << c.what << ": " << left[0];
        EXPECT_EQ(Said(said, "another copy of the game is saving, so the records went to " +
                                 left[0] + " instead"),
                  1)
            << c.what << ": " << said;
        EXPECT_EQ(Said(said, "the records that waited in " + left[0] + " are merged"), 1)
            << c.what << ": " << said;
        ASSERT_TRUE(RecordIn(after)) << c.what;
        EXPECT_EQ(RecordIn(after)->bestDistance, 777) << c.what;
        EXPECT_EQ(bestDistance, 777) << c.what;
        EXPECT_TRUE(LeftBeside().empty()) << c.what;
    }
    fs::current_path(previousFolder);
}

// A game saving while another copy holds the lock is killed at random moments of its saves, up
// to 120 times in at most 25 s, beside a busy machine; after each kill the lock is let go and the
// game starts again. Every start finds datasave.dat whole, holding the last record saved or the one
// being saved (never an older one: nothing saved is lost), the same in memory, and nothing left
// beside it. Both dangerous moments must have been hit: a kill that left a waiting file's
// temporary behind, and one after a waiting file was made but before the save returned.
TEST(KilledWaitingSave, TheNextStartMergesWhatTheKilledGameSaved) {
    constexpr int kMostKills = 120;
    constexpr auto kKillTime = std::chrono::seconds(25);  // a slow machine kills fewer times
    const fs::path previousFolder = fs::current_path();
    fs::current_path(MakeGameFolder());
    SetRecordsInMemory(NumberedRecord(0));
    const BusyMachine busy;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3 * MeasureSave());
    std::int32_t inFile = 0;
    int temporaryLeft = 0;   // killed while a waiting file was being written
    int madeUnreported = 0;  // killed after a waiting file was made, before the save returned
    int waitingMerged = 0;
    const auto started = std::chrono::steady_clock::now();
    int kills = 0;
    for (; kills < kMostKills && std::chrono::steady_clock::now() - started < kKillTime; ++kills) {
        const int k = kills;
        std::int32_t saved = inFile;
        {
            const LockHolder other;
            saved = KillWhileSaving(inFile, delayMicroseconds(random));
            ASSERT_FALSE(HasFailure()) << "kill " << k;
            for (const std::string& name : LeftBeside()) {
                temporaryLeft += name.ends_with(".tmp");
                waitingMerged += !name.ends_with(".tmp");
            }
        }
        SetDefaultRecords();
        testing::internal::CaptureStderr();
        ReadSaveFile();  // the next start
        testing::internal::GetCapturedStderr();
        const std::string bytes = ReadFile("datasave.dat");
        ASSERT_EQ(bytes.size(), kSaveRecordBytes) << "kill " << k;
        const std::int32_t held = RecordIn(bytes)->bestDistance;
        ASSERT_TRUE(held == saved || held == saved + 1)
            << "kill " << k << ": the file holds record " << held << " after record " << saved;
        ASSERT_EQ(bytes, Bytes(NumberedRecord(held))) << "kill " << k << ": a mixed record";
        ASSERT_EQ(CurrentRecords(), NumberedRecord(held)) << "kill " << k;
        ASSERT_EQ(LeftBeside(), std::vector<std::string>{}) << "kill " << k;
        madeUnreported += held == saved + 1;
        inFile = held;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    fs::current_path(previousFolder);
    EXPECT_GT(temporaryLeft, 0);
    EXPECT_GT(madeUnreported, 0);
    std::cout << "[ waiting kill test ] " << kills << " kills over " << inFile << " saves beside "
              << BusyMachine::kProcesses << " busy processes, " << seconds.count()
              << " s: " << waitingMerged << " waiting files merged, " << temporaryLeft
              << " temporaries removed, " << madeUnreported
              << " kills came after a waiting file was made\n";
}

// Two games save at the same time, again and again (up to 1,000 rounds each in at most 10 s),
// beside a busy machine, while the file is
// watched: every read finds the file exactly 20 bytes and holding no worse a record than the
// read before; many saves find the lock held and wait in files of their own; and once the games
// have ended, the next start finds in the file the best of everything both games made, and
// nothing left beside it.
TEST(TwoGames, SavingAtOnceKeepsTheBestOfBoth) {
    const fs::path previousFolder = fs::current_path();
    const fs::path folder = MakeGameFolder();
    fs::current_path(folder);
    SetDefaultRecords();
    WriteSaveFile();
    const BusyMachine busy;
    int start[2];
    int lastRounds[2][2];
    ASSERT_EQ(pipe(start), 0);
    const auto started = std::chrono::steady_clock::now();
    std::vector<pid_t> games;
    for (int game = 0; game < 2; ++game) {
        ASSERT_EQ(pipe(lastRounds[game]), 0);
        const fs::path log = folder / ("game-" + std::to_string(game) + ".log");
        const pid_t child = StartGame(log, [&] {
            close(start[1]);
            PlayRoundsAndSave(game, start[0], lastRounds[game][1]);
        });
        ASSERT_GE(child, 0);
        close(lastRounds[game][1]);
        games.push_back(child);
    }
    close(start[0]);
    close(start[1]);  // both games start now

    SaveRecord seen;
    int reads = 0, notWhole = 0, lostRecord = 0, failedGames = 0;
    while (!games.empty()) {
        const std::string bytes = ReadFile("datasave.dat");
        ++reads;
        if (bytes.size() != kSaveRecordBytes) {
            ++notWhole;
        } else {
            const SaveRecord now = *RecordIn(bytes);
            lostRecord += !NoWorse(now, seen);
            seen = now;
        }
        std::erase_if(games, [&](pid_t game) {
            int status = 0;
            if (waitpid(game, &status, WNOHANG) != game) return false;
            failedGames += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            return true;
        });
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    SetDefaultRecords();
    ReadSaveFile();  // the next start
    const std::string last = ReadFile("datasave.dat");
    const std::string said = ReadFile("game-0.log") + ReadFile("game-1.log");
    const std::vector<std::string> left = LeftBeside();
    fs::current_path(previousFolder);
    EXPECT_EQ(failedGames, 0);
    EXPECT_EQ(notWhole, 0) << "of " << reads << " reads";
    EXPECT_EQ(lostRecord, 0) << "of " << reads << " reads";
    int lastRound[2] = {-1, -1};
    for (int game = 0; game < 2; ++game) {
        EXPECT_EQ(read(lastRounds[game][0], &lastRound[game], sizeof lastRound[game]),
                  static_cast<ssize_t>(sizeof lastRound[game]));
        close(lastRounds[game][0]);
    }
    SaveRecord best = MadeBy(0, lastRound[0]);
    const SaveRecord other = MadeBy(1, lastRound[1]);
    best.congUnlocked = other.congUnlocked;
    for (int i = 0; i < kCourseCount; ++i)
        best.bestTime[i] = std::min(best.bestTime[i], other.bestTime[i]);
    best.bestDistance = std::max(best.bestDistance, other.bestDistance);
    EXPECT_EQ(last, Bytes(best));
    EXPECT_EQ(CurrentRecords(), best);
    EXPECT_TRUE(left.empty()) << left.size() << " files, first " << left.front();
    const int waited = Said(said, "so the records went to");
    EXPECT_GT(waited, 0) << "no save found the lock held: the waiting files went untried";
    EXPECT_EQ(Said(said, "are not saved"), 0) << said;
    std::cout << "[ two games ] " << lastRound[0] + 1 << " and " << lastRound[1] + 1
              << " rounds beside " << BusyMachine::kProcesses << " busy processes, "
              << seconds.count() << " s: " << waited << " saves found the lock held and waited, "
              << Said(said, "are merged") << " waiting files merged by the games, " << reads
              << " reads of the file\n";
}

}  // namespace
