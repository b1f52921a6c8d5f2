// Input counters, the button map file, the frame pacing, and the program's arguments and data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/button_map.h"
#include "common/input.h"
#include "common/language.h"
#include "common/loop_mode.h"
#include "common/picture_language.h"
#include "common/settings.h"
#include "common/text_draw.h"
#include "common/texts.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/command_line.h"
#include "shell/frame_loop.h"
#include "shell/step_clock.h"
#include "support/game_fixture.h"
#include "support/settings_cases.h"

namespace {

// Index in the 256-entry keyboard array that these tests press as the Z key; kXKey, one above it,
// is pressed as X.
constexpr int kZKey = 44;
constexpr int kZSlot = 7;  // default pad slot of BUTTON_Z
constexpr int kXKey = 45;

// One frame of input for BUTTON_Z: whether its keyboard key, its pad bit and its touch button are
// down.
struct Held {
    bool key;
    bool pad;
    bool touch = false;  // the on-screen decide button
};

struct MergeCase {
    const char* what;
    std::vector<Held> frames;
    // The expected counter is 0 on a frame where nothing holds the slot, and otherwise the number
    // of frames it has been held in a row.
    std::vector<int> counts;  // BUTTON_Z's slot counter after each frame
};

class InputMergeTest : public GameTest, public ::testing::WithParamInterface<MergeCase> {};

// Each frame starts from an all-up keyboard, so only Z's key and the pad bit and touch named by
// the case are down.
TEST_P(InputMergeTest, CountsConsecutiveFrames) {
    const MergeCase& c = GetParam();
    std::vector<int> counts;
    for (const Held& held : c.frames) {
        std::array<std::uint8_t, 256> keys{};
        keys[kZKey] = held.key;
        HeadlessSetKeyboard(keys);
        // The pad is a bitmask with one bit per slot, so holding Z's slot sets bit 7, the value
        // 128.
        HeadlessSetJoypad(held.pad ? 1 << kZSlot : 0);
        SetTouchButton(BUTTON_Z, held.touch);
        // Keys are counted before pads in every test here, because a slot's pad counter takes the
        // key counts into account, as the two-buttons test shows.
        UpdateKeyCounters();
        UpdatePadCounters();
        counts.push_back(padCount[kZSlot]);
    }
    EXPECT_EQ(counts, c.counts) << c.what;
}

// A slot counts up while any source holds it and drops to 0 only when all are up. A source taking
// over keeps the count running. When the pad lets go while the key stays, the slot falls to the
// key's own count: pad, pad, pad+key, key gives 1, 2, 3, 2, since the key has been down for two
// frames.
INSTANTIATE_TEST_SUITE_P(
    Merge, InputMergeTest,
    ::testing::Values(
        MergeCase{"a key held, then released",
                  {{true, false}, {true, false}, {true, false}, {false, false}},
                  {1, 2, 3, 0}},
        MergeCase{"key and pad down together give one press", {{true, true}, {true, true}}, {1, 2}},
        MergeCase{"pad held, then the key too: no second press",
                  {{false, true}, {false, true}, {true, true}, {true, true}},
                  {1, 2, 3, 4}},
        MergeCase{"key held, pad joins, key released: no break",
                  {{true, false}, {true, false}, {true, true}, {false, true}},
                  {1, 2, 3, 4}},
        MergeCase{"pad released while the key stays: the key's own count",
                  {{false, true}, {false, true}, {true, true}, {true, false}},
                  {1, 2, 3, 2}},
        MergeCase{"pad released in the frame the key goes down: a fresh press",
                  {{false, true}, {false, true}, {true, false}},
                  {1, 2, 1}},
        MergeCase{"key and touch down together give one press",
                  {{true, false, true}, {true, false, true}, {false, false, false}},
                  {1, 2, 0}},
        MergeCase{"key held, touch joins, key released: no break",
                  {{true, false}, {true, false, true}, {false, false, true}, {false, false}},
                  {1, 2, 3, 0}},
        MergeCase{"touch released in the frame the key goes down: a fresh press",
                  {{false, false, true}, {false, false, true}, {true, false, false}},
                  {1, 2, 1}}));

// The page reports each finger going down and up as it happens, between frames.
TEST_F(GameTest, ATouchTapBetweenTwoFramesIsHeldForOneFrame) {
    // Both the touch down and its release arrive before the first update, yet the first frame
    // still sees the button held and only the second sees it up.
    std::vector<int> counts;
    // A tap shorter than a frame is not lost.
    SetTouchButton(BUTTON_Z, true);
    SetTouchButton(BUTTON_Z, false);
    for (int frame = 0; frame < 2; ++frame) {
        UpdateKeyCounters();
        UpdatePadCounters();
        counts.push_back(padCount[kZSlot]);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 0}));
}

TEST_F(GameTest, ATouchedButtonHoldsTheSlotItIsMappedTo) {
    constexpr int kStartSlot = 4;
    // Z is moved to slot 4, so its touch must feed slot 4 and leave the default slot 7 at 0.
    buttonPad[BUTTON_Z] = kStartSlot;
    SetTouchButton(BUTTON_Z, true);
    UpdateKeyCounters();
    UpdatePadCounters();
    // The release comes after the update, so the count of 1 already recorded stays.
    SetTouchButton(BUTTON_Z, false);
    EXPECT_EQ(padCount[kStartSlot], 1);
    EXPECT_EQ(padCount[kZSlot], 0);
}

TEST_F(GameTest, TouchReportsOfNoButtonAreIgnored) {
    // -1, one past the last touch button, and 1000 are all out of range; none of them may count
    // any slot.
    for (const int button : {-1, kTouchButtonCount, 1000}) SetTouchButton(button, true);
    UpdateKeyCounters();
    UpdatePadCounters();
    EXPECT_TRUE(std::all_of(padCount, padCount + kPadSlots, [](int c) { return c == 0; }));
}

TEST_F(GameTest, TwoButtonsOnOneSlotTakeTheLargerKeyCount) {
    // X is given Z's slot, so the one slot is fed by two keys.
    buttonPad[BUTTON_X] = kZSlot;
    std::array<std::uint8_t, 256> keys{};
    std::vector<int> counts;
    for (int frame = 0; frame < 4; ++frame) {
        keys[kZKey] = frame < 2;   // Z for two frames
        keys[kXKey] = frame >= 1;  // X from the second frame
        HeadlessSetKeyboard(keys);
        UpdateKeyCounters();
        UpdatePadCounters();
        counts.push_back(padCount[kZSlot]);
    }
    // The slot takes the larger of the two keys' counts. Frame 1: Z 1, X 0 gives 1. Frame 2: Z 2,
    // X 1 gives 2. Frame 3: Z up, X 2 gives 2. Frame 4: X 3 gives 3.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(GameTest, CheckPadRefusesSlotsOutsideTheSixteen) {
    padCount[3] = 1;
    EXPECT_EQ(CheckPad(3), 1);
    // Slots outside 0 to 15 give an empty optional rather than a count, and each refused call logs
    // one line.
    for (const int slot : {-1, 16, 1000}) EXPECT_FALSE(CheckPad(slot).has_value());
    EXPECT_EQ(logs, std::vector<std::string>(3, "CheckPad error\n"));
}

TEST_F(GameTest, ButtonWithABadSlotIsNeverPressed) {
    // Slot 99 is out of range; Z must still read as not pressed, even though slot 7 is held, and
    // one error is logged.
    buttonPad[BUTTON_Z] = 99;
    padCount[kZSlot] = 1;
    EXPECT_FALSE(ButtonPressed(BUTTON_Z));
    EXPECT_EQ(logs.size(), 1u);
}

class ButtonMapFileTest : public GameTest {
  protected:
    // The binary mode writes the bytes as given. The file is closed when the temporary stream ends
    // with the statement.
    void writeConfig(const std::string& bytes) {
        std::ofstream(GameFolder() / "configsave.dat", std::ios::binary) << bytes;
    }
    static std::string Encoded(const ButtonMap& map) {
        const auto bytes = EncodeButtonMap(map);
        return std::string(bytes.begin(), bytes.end());
    }
    // Reads the live buttonPad and buttonKey arrays into a ButtonMap, so a load can be compared
    // with a whole map.
    static ButtonMap Current() {
        ButtonMap map{};
        std::copy(std::begin(buttonPad), std::end(buttonPad), map.pad.begin());
        std::copy(std::begin(buttonKey), std::end(buttonKey), map.key.begin());
        return map;
    }
    static ButtonMap Custom() {
        // Every value differs from the defaults. Pad slot 15 and keys 255 and 0 are still valid,
        // since the file test loads them without a message.
        return ButtonMap{{15, 14, 13, 12, 11, 10, 9, 5}, {1, 2, 3, 4, 5, 6, 255, 0}};
    }
};

TEST_F(ButtonMapFileTest, DefaultsFileIsTheSixteenIntegers) {
    // The file is eight pad slots followed by eight keys, each an integer of four bytes. The keys
    // therefore start at byte 32.
    const std::vector<int> expected = {1, 2, 3, 0, 7, 6, 4, 8, 203, 205, 200, 208, 44, 45, 46, 30};
    const auto bytes = EncodeButtonMap(DefaultButtonMap());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the two low bytes are checked, low byte first.
        EXPECT_EQ(bytes[4 * i], expected[i] & 0xff);
        EXPECT_EQ(bytes[4 * i + 1], expected[i] >> 8);
    }
}

TEST_F(ButtonMapFileTest, MissingFileGivesTheDefaultsSilently) {
    // Slot 0 is spoiled first, so the test shows that the load really writes the defaults back.
    buttonPad[0] = 9;
    LoadButtonMap();
    EXPECT_EQ(Current(), DefaultButtonMap());
    EXPECT_TRUE(logs.empty());
}

TEST_F(ButtonMapFileTest, ValidFileIsUsedAndExtraBytesIgnored) {
    // Only the first 64 bytes are read; anything after them changes nothing and logs nothing.
    writeConfig(Encoded(Custom()) + "trailing bytes");
    LoadButtonMap();
    EXPECT_EQ(Current(), Custom());
    EXPECT_TRUE(logs.empty());
}

TEST_F(ButtonMapFileTest, UnusableFilesFallBackToTheDefaultsWithAMessage) {
    const std::string good = Encoded(Custom());
    std::string slot16 = good;
    // Custom's values are all below 256, so setting the low byte alone makes BUTTON_UP's pad slot
    // exactly 16, one past the last slot.
    slot16[4 * BUTTON_UP] = 16;
    std::string negativeKey = good;
    // Byte 3 is the top byte of BUTTON_C's key, so 0xff there makes the key negative.
    negativeKey[32 + 4 * BUTTON_C + 3] = '\xff';
    std::string key256 = good;
    // Low byte 0 and next byte 1 make Z's key 256, one past the keyboard array.
    key256[32 + 4 * BUTTON_Z] = 0;
    key256[32 + 4 * BUTTON_Z + 1] = 1;
    // In order, the files tested are one byte short, empty, all 0xff, and the three bad values
    // above. Each must restore the whole default map, not just the bad entry.
    for (const std::string& bytes : {good.substr(0, 63), std::string(), std::string(64, '\xff'),
                                     slot16, negativeKey, key256}) {
        // Logs are cleared on every pass, so each file must log exactly one message, and that
        // message must name configsave.dat.
        logs.clear();
        writeConfig(bytes);
        LoadButtonMap();
        EXPECT_EQ(Current(), DefaultButtonMap()) << bytes.size();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("configsave.dat"), std::string::npos) << logs[0];
    }
}

struct PacingCase {
    // Times in milliseconds: now and last are the counter's readings at this frame's end and at
    // its start, and wait is the expected sleep.
    int now, last, wait;
};

class FrameWaitTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FrameWaitTest, FillsTheFrameUpToSixteenMilliseconds) {
    // The cases require a wait of 16 minus the elapsed time when the frame took 0 to 16 ms, and 0
    // when it took 16 or more. When now is not after last, as around a wrap, the full 16 is
    // required.
    EXPECT_EQ(FrameWait(GetParam().now, GetParam().last), GetParam().wait);
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, FrameWaitTest,
    ::testing::Values(PacingCase{105, 100, 11},  // a 5 ms frame sleeps 11 ms
                      PacingCase{116, 100, 0},   // a full frame does not sleep
                      PacingCase{140, 100, 0},   // a long frame is not made up for
                      PacingCase{16, 0, 0},      // the first frame of the simulator
                      PacingCase{100, 100, 16},
                      PacingCase{5, 2147483600, 16},  // the counter wrapped
                      PacingCase{-2147483600, 2147483600, 16}));

// --- The program's arguments and its data folder --------------------------------------------

struct ArgumentCase {
    // The arguments after the program's name, as passed to HandleArguments.
    std::vector<const char*> arguments;
    std::optional<int> exitCode;  // none: the game starts
    const char* out;              // what standard output begins with
    bool complains;               // one line on standard error
};

// A web page's refreshes at a steady interval: the steps each one showed.
struct Refreshes {
    // The clock under test, fed the page's refresh times.
    StepClock clock;
    // Times run on from here across calls to Run, so several runs make one timeline.
    double now = 1000;
    int stepMs = kFrameMilliseconds;
    // Calls StepsAt once per refresh, advancing now by the interval after each call. It returns
    // how many game steps each refresh ran.
    std::vector<int> Run(double intervalMs, int count) {
        std::vector<int> steps;
        for (int i = 0; i < count; ++i, now += intervalMs)
            steps.push_back(clock.StepsAt(now, stepMs));
        return steps;
    }
};

int Sum(const std::vector<int>& steps) { return std::accumulate(steps.begin(), steps.end(), 0); }

struct RateCase {
    const char* what;
    double intervalMs;
    bool follows;  // one step a refresh once the rate is known
};

// Sixty refreshes first let the clock learn the rate. The next 600 then either run one step each,
// or follow the page's time.
TEST(StepClock, OneStepARefreshOnlyAtSixtyHertz) {
    // The band accepted is about 58 to 61.5 Hz. Five percent slow is a 17.5 ms interval, about
    // 57.1 Hz, and is refused.
    const RateCase cases[] = {
        {"60 Hz", 1000.0 / 60, true},          {"61.5 Hz", 1000.0 / 61.5, true},
        {"58 Hz", 1000.0 / 58, true},          {"75 Hz", 1000.0 / 75, false},
        {"120 Hz", 1000.0 / 120, false},       {"50 Hz", 1000.0 / 50, false},
        {"a slow page at 40 Hz", 25.0, false}, {"5 % slow", 1000.0 / 60 * 1.05, false},
    };
    for (const RateCase& c : cases) {
        Refreshes page;
        page.Run(c.intervalMs, 60);  // the first second shows the rate
        const std::vector<int> steps = page.Run(c.intervalMs, 600);
        EXPECT_EQ(page.clock.FollowsRefresh(), c.follows) << c.what;
        const double shownMs = 600 * c.intervalMs;
        if (c.follows) {
            EXPECT_EQ(steps, std::vector<int>(600, 1)) << c.what;
        } else {  // the game's time keeps the page's clock
            // For example, 120 Hz shows 600 × 8.33 = 5000 ms, which is 312.5 steps of 16 ms,
            // within one.
            EXPECT_NEAR(Sum(steps), shownMs / kFrameMilliseconds, 1.0) << c.what;
        }
    }
}

TEST(StepClock, TheFirstSecondKeepsTheClock) {
    Refreshes page;
    const std::vector<int> first = page.Run(1000.0 / 60, 60);
    // Before the rate is known, the steps follow the elapsed time: 1000 / 16 = 62.5 steps over
    // only 60 refreshes. Some refreshes must therefore run two steps.
    EXPECT_NEAR(Sum(first), 1000.0 / kFrameMilliseconds, 1.0);
    EXPECT_TRUE(std::count(first.begin(), first.end(), 2) >
                0);  // the doubled steps of a 16 ms clock
}

TEST(StepClock, ASlowedDisplayHandsTheStepsBackToTheClockAndAStrayRateDoesNotSwitch) {
    Refreshes page;
    // 120 refreshes at 60 Hz are enough to start following.
    page.Run(1000.0 / 60, 120);
    ASSERT_TRUE(page.clock.FollowsRefresh());
    // A 17.5 ms interval, refused when learning, is kept once following.
    page.Run(1000.0 / 60 * 1.05, 120);  // within the wider band kept once following
    EXPECT_TRUE(page.clock.FollowsRefresh());
    page.Run(1000.0 / 45, 40);  // the last second mostly slow
    EXPECT_FALSE(page.clock.FollowsRefresh());
    const std::vector<int> slowed = page.Run(1000.0 / 45, 450);
    // 450 refreshes at 45 Hz are 10 seconds, so they run about 625 steps of 16 ms.
    EXPECT_NEAR(Sum(slowed), 10000.0 / kFrameMilliseconds, 1.0);
}

TEST(StepClock, AfterAPauseInTheRefreshesTheClockStartsAfresh) {
    Refreshes page;
    page.Run(1000.0 / 60, 120);
    // 2000 ms with no refreshes at all.
    page.now += 2000;  // a hidden tab
    const std::vector<int> back = page.Run(1000.0 / 60, 60);
    // The first refresh after the gap runs one step, not the 125 that 2000 ms would give.
    EXPECT_EQ(back.front(), 1);
    EXPECT_FALSE(page.clock.FollowsRefresh());  // until a second of refreshes shows the rate again
    // A 61st refresh at 60 Hz completes a second and brings following back, still with one step.
    EXPECT_TRUE(page.Run(1000.0 / 60, 1) == std::vector<int>{1} && page.clock.FollowsRefresh());
}

// Every setting but the sound's and the ghost's changed from the start.
Settings OtherSettings() {
    Settings all;
    all.language = Language::kEnglish;
    all.windowScale = 3;
    all.fullScreen = true;
    // A speed of 80 with both switches on, the same as the text case that spells them out.
    all.assists = {80, true, true};
    return all;
}

// Each text is parsed from the first settings. A rejected line keeps the earlier value and counts
// one problem. In the range case, music 11, effects -1 and music 2x are refused, so music stays at
// the default 10 and effects becomes 4.
TEST(SettingsFile, ReadsWhatItKnowsAndNamesTheRest) {
    const struct {
        const char* what;
        const char* text;
        Settings settings;
        std::size_t problems;
    } cases[] = {
        {"empty: the first settings", "", {}, 0},
        {"all four", "music 3\neffects 0\nmute on\nghost off\n", SoundSettings(3, 0, true, false),
         0},
        {"comments, blank lines, CR LF and spaces", "# mine\r\n\r\n  music   7 \r\n",
         SoundSettings(7, 10, false, true), 0},
        {"a volume out of range or not a number stays",
         "music 11\neffects -1\nmusic 2x\neffects 4\n", SoundSettings(10, 4, false, true), 3},
        {"unknown names and switches", "volume 3\nmute yes\nghost\n", {}, 3},
        {"bytes of a damaged file", "\xff\xfe\x00music 5", {}, 1},
        {"the language, the window and the assists",
         "language en\nwindow-scale 3\nfull-screen on\nassist-speed 80\nassist-invincible on\n"
         "reduced-flashing on\n",
         OtherSettings(), 0},
        {"values none of them has",
         "language de\nassist-speed 85\nassist-speed 0\nwindow-scale 9\nwindow-scale -1\n"
         "full-screen 1\nreduced-flashing yes\n",
         {},
         7},
    };
    for (const auto& c : cases) {
        const SettingsParse parse = ParseSettings(c.text);
        EXPECT_EQ(parse.settings, c.settings) << c.what;
        EXPECT_EQ(parse.problems.size(), c.problems) << c.what;
    }
    const Settings mine = SoundSettings(4, 9, true, false);
    // Encoding and parsing back must give the same settings.
    EXPECT_EQ(ParseSettings(EncodeSettings(mine)).settings, mine);
    EXPECT_EQ(ParseSettings(EncodeSettings(OtherSettings())).settings, OtherSettings());
    // What a file does not say stays as the start gave it: the system's language.
    EXPECT_EQ(ParseSettings("music 3\n", OtherSettings()).settings.language, Language::kEnglish);
}

// A line the game does not take is named so that a terminal shows it as it is: a known setting
// with the values it takes, any other line as it reads, its control characters and bytes that
// are no UTF-8 escaped and a long line cut short.
TEST(SettingsFile, SaysWhatALineGotWrongInPrintableWords) {
    const struct {
        const char* what;
        std::string text;
        std::string problem;
    } cases[] = {
        {"a volume out of range", "music 99", "line 1: music 99: 0 to 10"},
        {"a switch", "\nmute maybe", "line 2: mute maybe: on or off"},
        {"a setting without a value", "assist-speed",
         "line 1: assist-speed without a value: "
         "100, 90, 80 or 70"},
        {"an unknown name", "volume 3", "line 1 'volume 3' is not a setting the game knows"},
        {"a terminal's escape in a value",
         "language \x1b[2J\x07"
         "en",
         "line 1: language \\x1B[2J\\x07en: ja or en"},
        {"bytes of another file",
         std::string("\xff\xfe\x00\x01"
                     "ab",
                     6),
         "line 1 '\\xFF\\xFE\\x00\\x01ab' is not a setting the game knows"},
        {"letters kept, a direction mark escaped", "名前 \u202eok",
         "line 1 '名前 \\u{202E}ok' is not a setting the game knows"},
        {"a long line cut", "x" + std::string(100, 'y'),
         "line 1 'x" + std::string(39, 'y') + "…' is not a setting the game knows"},
    };
    // Known settings name the values they accept. Unknown lines are quoted, with control
    // characters, bytes that are not UTF-8, and direction marks escaped as hex. A line longer than
    // 40 characters is cut to 40 and marked with an ellipsis.
    for (const auto& c : cases) {
        const SettingsParse parse = ParseSettings(c.text);
        ASSERT_EQ(parse.problems.size(), 1u) << c.what;
        EXPECT_EQ(parse.problems[0], c.problem) << c.what;
    }
}

// Enter and Space decide in the menus, Space jumps in a run; a key the player's map gives to a
// button stays that button's alone, and a key being awaited for a button is only itself.
TEST_F(GameTest, EnterAndSpaceActAsButtonsOnlyWhereTheMapLeavesThemFree) {
    // Space maps to BUTTON_Z on the title and to BUTTON_UP in a run, and Enter maps to Z. A key
    // the player maps to A is only A. A key being captured, Alt+Enter, or an unmapped key presses
    // nothing.
    const struct {
        const char* what;
        int key;
        bool inRun;
        int mapsToA;  // a key the player gave BUTTON_A, or 0
        bool capturing;
        Button pressed;  // kButtonCount: none
        bool alt = false;
    } cases[] = {
        {"Enter on the title", kKeyReturn, false, 0, false, BUTTON_Z},
        {"Enter in a run", kKeyReturn, true, 0, false, BUTTON_Z},
        {"the keypad's Enter", kKeyNumpadEnter, false, 0, false, BUTTON_Z},
        {"Space on the title", kKeySpace, false, 0, false, BUTTON_Z},
        {"Space in a run", kKeySpace, true, 0, false, BUTTON_UP},
        {"Space the player's own", kKeySpace, true, kKeySpace, false, BUTTON_A},
        {"Enter the player's own", kKeyReturn, false, kKeyReturn, false, BUTTON_A},
        {"Space awaited for a button", kKeySpace, false, 0, true, kButtonCount},
        {"Alt+Enter, the full screen's", kKeyReturn, false, 0, false, kButtonCount, true},
        {"a key no table has (Q)", 0x10, false, 0, false, kButtonCount},
    };
    for (const auto& c : cases) {
        // Each case starts from the default map, so a remapping from the last case does not leak
        // in.
        SetDefaultButtonMap();
        if (c.mapsToA) buttonKey[BUTTON_A] = c.mapsToA;
        runGoing = c.inRun;
        capturingKey = c.capturing;
        std::array<std::uint8_t, 256> keys{};
        HeadlessSetKeyboard(keys);
        // One frame with all keys up first, so the key's press in the next frame is new.
        UpdateKeyCounters();
        UpdatePadCounters();
        keys[c.key] = 1;
        keys[kKeyLeftAlt] = c.alt;
        HeadlessSetKeyboard(keys);
        UpdateKeyCounters();
        UpdatePadCounters();
        // Exactly the expected button is pressed, or none when it is kButtonCount.
        for (int b = 0; b < kButtonCount; ++b) {
            EXPECT_EQ(ButtonPressed(static_cast<Button>(b)), b == c.pressed)
                << c.what << ": button " << b;
        }
    }
    // These globals are shared with other tests and are restored here.
    runGoing = false;
    capturingKey = false;
    SetDefaultButtonMap();
}

// M mutes and unmutes and keeps it in the file, unless a button listens to M.
TEST_F(GameTest, MMutesAndKeepsItUnlessAButtonHasIt) {
    // A press is one frame down and one up. ToggleMuteOnKey runs on both frames yet toggles only
    // once.
    const auto pressM = [] {
        std::array<std::uint8_t, 256> keys{};
        for (const bool down : {true, false}) {
            keys[kKeyM] = down;
            HeadlessSetKeyboard(keys);
            UpdateKeyCounters();
            ToggleMuteOnKey();
        }
    };
    // Reads the settings file back, to check that the toggle was saved.
    const auto kept = [] {
        std::ifstream file(GameFolder() / kSettingsFile);
        return ParseSettings(std::string{std::istreambuf_iterator<char>(file), {}}).settings;
    };
    // Starts unmuted whatever earlier tests left.
    settings = {};
    pressM();
    EXPECT_TRUE(settings.muted);
    EXPECT_TRUE(kept().muted);
    pressM();
    EXPECT_FALSE(settings.muted);
    EXPECT_FALSE(kept().muted);
    // Once a button listens to M, the key no longer mutes.
    buttonKey[BUTTON_A] = kKeyM;
    pressM();
    EXPECT_FALSE(settings.muted);
    // The saved file is removed so later tests start without it.
    std::filesystem::remove(GameFolder() / kSettingsFile);
}

TEST(CommandLine, HelpAndVersionPrintAndEndOthersAreRefused) {
    // An exit code of none means the game starts. Refused arguments exit with 2 and print one line
    // on standard error. --help and --version exit with 0 and only work alone.
    const ArgumentCase cases[] = {
        {{}, std::nullopt, "", false},
        {{"--help"}, 0, "Usage: pokotan", false},
        {{"-h"}, 0, "Usage: pokotan", false},
        {{"--version"}, 0, "pokotan " POKOTAN_VERSION "\n", false},
        {{"--fullscreen"}, 2, "", true},
        {{"data"}, 2, "", true},
        {{"--help", "extra"}, 2, "", true},
        {{"--version", "--help"}, 2, "", true},
        {{"--replay", "best-short.replay"}, std::nullopt, "", false},
        {{"--replay"}, 2, "", true},
        {{"--replay", "a.replay", "b.replay"}, 2, "", true},
    };
    for (const ArgumentCase& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        const Launch launch = HandleArguments(c.arguments, out, err);
        const std::string what = c.arguments.empty() ? "none" : c.arguments[0];
        EXPECT_EQ(launch.exitCode, c.exitCode) << what;
        // Only a starting game with arguments is a replay, and it must take the file named after
        // --replay.
        const bool replays = launch.exitCode == std::nullopt && !c.arguments.empty();
        EXPECT_EQ(launch.replayFile, replays ? c.arguments[1] : "") << what;
        // Only the start of the output is checked, so the rest of the help text is free to change.
        EXPECT_TRUE(out.str().starts_with(c.out)) << what << ": " << out.str();
        const std::string complaint = err.str();
        EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), c.complains ? 1 : 0)
            << what;
    }
}

TEST(CommandLine, DataIsFoundOnlyWithAllThreeFoldersAndTheMissingOnesAreNamed) {
    const auto folder = std::filesystem::temp_directory_path() / "pokotan-no-data";
    struct Case {
        std::vector<const char*> present;
        const char* named;  // in the complaint, or nullptr when the data is found
    };
    const Case cases[] = {
        {{}, "gazo/, oto/, csv/ are missing"},
        {{"csv"}, "gazo/, oto/ are missing"},
        {{"gazo", "csv"}, "oto/ is missing"},
        {{"gazo", "oto", "csv"}, nullptr},
    };
    for (const Case& c : cases) {
        // The folder is emptied first so an earlier case's folders do not remain.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        for (const char* name : c.present) std::filesystem::create_directory(folder / name);
        std::ostringstream err;
        // FindGameData succeeds only with gazo, oto and csv all present. On failure, its message
        // lists the missing folders in that order and names the folder searched and data/.
        EXPECT_EQ(FindGameData(folder, err), c.named == nullptr) << err.str();
        if (!c.named) {
            EXPECT_EQ(err.str(), "");
            continue;
        }
        EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(folder.string()), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("data/"), std::string::npos) << err.str();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

// "ja" counts only alone or followed by _, - or @. So jav_ID, C and an empty locale give English.
TEST(Language, JapaneseForJapaneseAndEnglishForAnyOther) {
    const struct {
        const char* locale;
        Language language;
    } cases[] = {
        {"ja_JP.UTF-8", Language::kJapanese},
        {"ja", Language::kJapanese},
        {"ja-JP", Language::kJapanese},
        {"ja_JP@euro", Language::kJapanese},
        {"de_DE.UTF-8", Language::kEnglish},
        {"en-GB", Language::kEnglish},
        {"jav_ID", Language::kEnglish},
        {"C", Language::kEnglish},
        {"", Language::kEnglish},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set names the system's language; a file's
// own language wins over it.
TEST_F(GameTest, TheLanguageIsTheFilesOrElseTheSystems) {
    const struct {
        const char* file;  // settings.txt, or nullptr for none
        const char* lcAll;
        const char* lang;
        Language shown;
    } cases[] = {
        {nullptr, "", "de_DE.UTF-8", Language::kEnglish},
        {nullptr, "", "ja_JP.UTF-8", Language::kJapanese},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", Language::kJapanese},
        {"language en\n", "", "ja_JP.UTF-8", Language::kEnglish},
        {"language ja\n", "", "C", Language::kJapanese},
    };
    const auto path = GameFolder() / kSettingsFile;
    for (const auto& c : cases) {
        // Each case starts without a settings file unless it writes one.
        std::filesystem::remove(path);
        if (c.file) std::ofstream(path) << c.file;
        setenv("LC_ALL", c.lcAll, 1);
        // LC_MESSAGES is unset so the runner's own environment cannot decide the language.
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        LoadSettings();
        EXPECT_EQ(shownLanguage, c.shown) << c.lang;
        // The menus' handles are the shown language's sheet's (the Japanese one without an
        // English file).
        for (const LanguageSheet& sheet : LanguageSheets()) {
            const auto& expected = ShownHandles(sheet, c.shown);
            EXPECT_TRUE(std::equal(sheet.shown.begin(), sheet.shown.end(), expected.begin()))
                << sheet.shortName;
        }
    }
    std::filesystem::remove(path);
    unsetenv("LC_ALL");
    unsetenv("LANG");
    // LoadSettings runs again after the variables are cleared, so later tests see settings from an
    // environment without them.
    LoadSettings();
}

// Each table has every text once; every character has a glyph in the sheet, and no text is
// wider than its box at 1x, with its holes filled by a long key name.
TEST(Texts, EveryTextIsInBothTablesHasItsGlyphsAndFitsItsBox) {
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        std::vector<int> seen(kTextCount, 0);
        // Counting each id per language shows any text that is missing or given twice.
        for (const TextEntry& entry : TextEntries(language)) ++seen[static_cast<int>(entry.id)];
        for (int i = 0; i < kTextCount; ++i) {
            const auto id = static_cast<TextId>(i);
            const std::string name = std::string(LanguageCode(language)) + " " + TextName(id);
            EXPECT_EQ(seen[i], 1) << name;
            const std::string text = TextIn(language, id);
            EXPECT_FALSE(text.empty()) << name;
            // The loop has no increment of its own: NextCharacter moves at past each character it
            // reads.
            for (std::size_t at = 0; at < text.size();)
                EXPECT_NE(FindGlyph(NextCharacter(text, at)), nullptr) << name;
            // Three copies of LSHIFT fill every hole in the text with a long key name, so the
            // width test covers a text filled with long key names.
            const std::string filled = Filled(text, {"LSHIFT", "LSHIFT", "LSHIFT"});
            EXPECT_LE(TextWidth(filled), TextBoxWidth(id)) << name << ": " << filled;
        }
    }
}

TEST(Texts, WordsFillTheHolesInOrderAndBrokenBytesShowAsMarks) {
    EXPECT_EQ(Filled("{}: {}", {"Z", "GO"}), "Z: GO");
    // Holes without a word become empty, and words without a hole are dropped.
    EXPECT_EQ(Filled("{} and {}", {"one"}), "one and ");
    EXPECT_EQ(Filled("none", {"spare"}), "none");
    // Each of the three broken bytes is drawn as one question mark.
    EXPECT_EQ(TextWidth("\xff\xe3\x81"), 3 * FindGlyph(U'?')->width);  // one a byte
    EXPECT_EQ(KeyLabel(0xC8), "↑");
    EXPECT_EQ(KeyLabel(0x39), "SPACE");
}

// With the speed assist a page keeps the longer steps by its clock, even on a 60 Hz display.
TEST(StepClock, TheSpeedAssistsStepsFollowTheClockAtAnyRate) {
    // Steps of 20 ms make 50 a second, so two seconds give 100 steps at 60 Hz as well as at 144
    // Hz. The clock does not switch to one step a refresh for them.
    for (const double hz : {60.0, 144.0}) {
        Refreshes page;
        page.stepMs = 20;
        page.Run(1000.0 / hz, static_cast<int>(hz));  // a second to learn the rate
        const int steps = Sum(page.Run(1000.0 / hz, static_cast<int>(hz) * 2));
        EXPECT_NEAR(steps, 100, 1) << hz << " Hz: 50 steps a second";
    }
}

// The speed assist lengthens the frame in real time only.
TEST(FrameLoop, TheSpeedAssistSetsTheFrameInterval) {
    const struct {
        int speed;
        int interval;
    } cases[] = {{100, 16}, {90, 18}, {80, 20}, {70, 23}};
    for (const auto& c : cases) {
        settings.assists.speed = c.speed;
        EXPECT_EQ(FrameInterval(), c.interval) << c.speed;
        // With no time elapsed, FrameWait waits the whole assisted interval, not 16.
        EXPECT_EQ(FrameWait(1000, 1000), c.interval) << c.speed;
    }
    // The assists are shared state and are reset for later tests.
    settings.assists = {};
}

// A replay of no frames has ended as soon as it starts: from then on the player's own decide
// (or back) leaves it, which for a replay the program was started for ends the program.
TEST_F(GameTest, DecideAtAReplaysEndEndsTheProgram) {
    // The same key index as kZKey, pressed here as decide.
    constexpr int kKeyZ = 0x2C;
    // Runs once with decide and once with the map's back key, BUTTON_X's key.
    for (const bool back : {false, true}) {
        Replay replay;
        replay.gameVersion = "1.0.0";
        replay.buttons = DefaultButtonMap();
        WatchReplay(replay);
        // StepFrame returns true while the program goes on. The first frame already ends a replay
        // that has no frames.
        EXPECT_TRUE(StepFrame());
        EXPECT_TRUE(ReplayEnded());
        EXPECT_TRUE(StepFrame()) << "nothing pressed: the replay's last picture stays";
        std::array<std::uint8_t, 256> keys{};
        // Pressing decide or back at the replay's end makes StepFrame return false.
        keys[back ? DefaultButtonMap().key[BUTTON_X] : kKeyZ] = 1;
        HeadlessSetKeyboard(keys);
        EXPECT_FALSE(StepFrame()) << (back ? "back" : "decide");
        // The keys are released and watching stops, so the next pass starts with nothing held and
        // no replay.
        HeadlessSetKeyboard({});
        StopWatching();
        EXPECT_FALSE(WatchingReplay());
    }
}
