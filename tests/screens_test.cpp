// Records and their file, digit layouts, event effects, fades, backgrounds and the title menu.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "actors/displays.h"
#include "actors/effects.h"
#include "common/handles.h"
#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "platform/draw_record.h"
#include "records/digits.h"
#include "records/records.h"
#include "screens/backgrounds.h"
#include "screens/hiscore.h"
#include "screens/title.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "stage/fades.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "support/drawn_pictures.h"
#include "support/game_fixture.h"
#include "world/camera.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(std::initializer_list<std::int32_t> values) {
    std::string bytes;
    for (const std::int32_t v : values) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    }
    return bytes;
}

class RecordsTest : public GameTest {
  protected:
    static fs::path SaveFile() { return GameFolder() / "datasave.dat"; }
    static void WriteSave(const std::string& bytes) {
        std::ofstream(SaveFile(), std::ios::binary) << bytes;
    }
    static std::string ReadSave() {
        std::ifstream file(SaveFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

TEST_F(RecordsTest, FreshStartFileIsTheDefaults) {
    WriteSaveFile();
    EXPECT_EQ(ReadSave(), Bytes({0, 599999, 599999, 599999, 0}));
}

TEST_F(RecordsTest, WrittenRecordsReadBack) {
    congUnlocked = 1;
    bestTime[0] = 83456;
    bestTime[1] = 1;
    bestTime[2] = 599998;
    bestDistance = 12345;
    WriteSaveFile();
    EXPECT_EQ(ReadSave(), Bytes({1, 83456, 1, 599998, 12345}));
    SetDefaultRecords();
    ReadSaveFile();
    EXPECT_EQ(congUnlocked, 1);
    EXPECT_EQ(bestTime[0], 83456);
    EXPECT_EQ(bestTime[2], 599998);
    EXPECT_EQ(bestDistance, 12345);
}

TEST_F(RecordsTest, ValuesAreUsedAsReadAndLongFilesReadTwentyBytes) {
    WriteSave(Bytes({7, -5, 2000000000, 0, -1}) + "more");
    ReadSaveFile();
    EXPECT_EQ(congUnlocked, 7);
    EXPECT_EQ(bestTime[0], -5);
    EXPECT_EQ(bestTime[1], 2000000000);
    EXPECT_EQ(bestDistance, -1);
    EXPECT_TRUE(logs.empty());
}

TEST_F(RecordsTest, MissingFileKeepsTheRecordsSilently) {
    bestDistance = 77;
    ReadSaveFile();
    EXPECT_EQ(bestDistance, 77);
    EXPECT_TRUE(logs.empty());
}

TEST_F(RecordsTest, ShortFileKeepsTheRecordsInMemory) {
    bestDistance = 77;
    WriteSave(Bytes({1, 2, 3, 4, 5}).substr(0, 19));
    ReadSaveFile();
    EXPECT_EQ(bestDistance, 77);
    EXPECT_EQ(congUnlocked, 0);
    ReadSaveFile();
    // Said once for the program, not at every visit to the title.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("datasave.dat"), std::string::npos);
}

TEST_F(RecordsTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    WriteSave(Bytes({1, 2, 3, 4, 5}));
    fs::create_directory(GameFolder() / "datasave.dat.tmp");
    bestDistance = 999;
    WriteSaveFile();
    fs::remove(GameFolder() / "datasave.dat.tmp");
    EXPECT_EQ(ReadSave(), Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(logs, std::vector<std::string>{"ファイル取得に失敗"});
    EXPECT_EQ(bestDistance, 999);
}

// The lock file cannot be made (its link leads into a folder that does not exist): the save goes
// on unlocked and still merges with the file.
TEST_F(RecordsTest, SavesUnlockedWhenTheLockCannotBeTaken) {
    fs::remove(GameFolder() / "datasave.dat.lock");
    fs::create_symlink(GameFolder() / "no folder" / "lock", GameFolder() / "datasave.dat.lock");
    WriteSave(Bytes({1, 2, 3, 4, 5}));
    bestTime[2] = 3;
    WriteSaveFile();
    fs::remove(GameFolder() / "datasave.dat.lock");
    EXPECT_EQ(ReadSave(), Bytes({1, 2, 3, 3, 5}));
    EXPECT_TRUE(logs.empty());
}

// Another copy of the records (a web page's storage, which another tab saved to): the better of
// each is kept in memory and saved; a copy that improves nothing, or cannot be read, leaves the
// game's file as it was.
TEST_F(RecordsTest, MergesAnotherCopyOfTheRecordsAndSavesOnlyWhatImproves) {
    const fs::path other = GameFolder() / "other.dat";
    struct Case {
        const char* what;
        std::optional<std::string> otherCopy;
        std::string saved;  // the game's file afterwards
    };
    const Case cases[] = {
        {"a better course time", Bytes({0, 50000, 599999, 599999, 0}),
         Bytes({0, 50000, 599999, 70000, 120})},
        {"nothing better", Bytes({0, 599999, 599999, 80000, 100}), "unchanged"},
        {"no copy", std::nullopt, "unchanged"},
        {"a short copy", Bytes({1, 1, 1, 1, 1}).substr(0, 12), "unchanged"},
    };
    for (const Case& c : cases) {
        SetDefaultRecords();
        bestTime[2] = 70000;
        bestDistance = 120;
        WriteSave("unchanged");
        fs::remove(other);
        if (c.otherCopy) std::ofstream(other, std::ios::binary) << *c.otherCopy;
        MergeRecordsFrom(other.c_str());
        EXPECT_EQ(ReadSave(), c.saved) << c.what;
        EXPECT_EQ(bestDistance, 120) << c.what;
        EXPECT_EQ(bestTime[2], 70000) << c.what;
    }
    fs::remove(other);
}

// Fields as the file orders them: unlock, the three times, distance.
using RecordFields = std::array<std::int32_t, 5>;

SaveRecord RecordOf(const RecordFields& fields) {
    SaveRecord record;
    record.congUnlocked = fields[0];
    for (int i = 0; i < kCourseCount; ++i) record.bestTime[i] = fields[1 + i];
    record.bestDistance = fields[4];
    return record;
}

RecordFields FieldsOf(const SaveRecord& record) {
    return {record.congUnlocked, record.bestTime[0], record.bestTime[1], record.bestTime[2],
            record.bestDistance};
}

struct MergeCase {
    const char* what;
    RecordFields memory;
    std::optional<RecordFields> file;
    RecordFields merged;
};

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

const MergeCase kMergeCases[] = {
    {"no file", {1, 50000, 60000, 599999, 300}, std::nullopt, {1, 50000, 60000, 599999, 300}},
    {"file better everywhere",
     {0, 50000, 60000, 599999, 300},
     RecordFields{1, 49999, 1, 70000, 301},
     {1, 49999, 1, 70000, 301}},
    {"memory better everywhere",
     {1, 40000, 50000, 60000, 900},
     RecordFields{0, 40001, 599999, 60001, 899},
     {1, 40000, 50000, 60000, 900}},
    {"the better of each",
     {0, 40000, 70000, 599999, 900},
     RecordFields{1, 45000, 65000, 80000, 100},
     {1, 40000, 65000, 80000, 900}},
    {"file at the ends of the ranges",
     {0, 1, 599999, 50000, 99998},
     RecordFields{1, 0, 599999, 0, 99999},
     {1, 0, 599999, 0, 99999}},
    {"file out of range",
     {0, 50000, 50000, 50000, 500},
     RecordFields{7, -1, -599999, kInt32Min, 100000},
     {0, 50000, 50000, 50000, 500}},
    {"file all 0xFF",
     {0, 50000, 599999, 50000, 0},
     RecordFields{-1, -1, -1, -1, -1},
     {0, 50000, 599999, 50000, 0}},
    // As read from a damaged file: a value the game makes replaces it. Any unlock but 0 is an
    // unlock to the game and stays.
    {"memory out of range",
     {7, -5, 2000000000, -1, 999999999},
     RecordFields{0, 50000, 60000, 70000, 800},
     {7, 50000, 60000, 70000, 800}},
    {"both out of range",
     {-1, -5, 2000000000, -1, -1},
     RecordFields{7, -6, 600000, kInt32Min, 100000},
     {-1, -5, 2000000000, -1, -1}},
};

TEST(MergeSaveRecords, KeepsTheBetterOfEachRecordTheGameCanMake) {
    for (const MergeCase& c : kMergeCases) {
        const auto file = c.file ? std::optional(RecordOf(*c.file)) : std::nullopt;
        EXPECT_EQ(FieldsOf(MergeSaveRecords(RecordOf(c.memory), file)), c.merged) << c.what;
    }
}

struct TimeCase {
    int milliseconds;
    std::array<int, 8> cells;
};

class TimeCellsTest : public ::testing::TestWithParam<TimeCase> {};

// m:ss.mmm: the colon (cell 10) after the minutes, the decimal point (cell 14) before the
// milliseconds.
TEST_P(TimeCellsTest, ShowsMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(TimeCells(GetParam().milliseconds), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Times, TimeCellsTest,
                         ::testing::Values(TimeCase{75432, {1, 10, 1, 5, 14, 4, 3, 2}},
                                           TimeCase{83456, {1, 10, 2, 3, 14, 4, 5, 6}},
                                           TimeCase{599999, {9, 10, 5, 9, 14, 9, 9, 9}},
                                           TimeCase{2000000000, {9, 10, 5, 9, 14, 9, 9, 9}},
                                           TimeCase{0, {0, 10, 0, 0, 14, 0, 0, 0}},
                                           TimeCase{-123, {0, 10, 0, 0, 14, 0, 0, 0}}));

struct BestTimeCase {
    const char* what;
    int best;
    std::vector<std::string> shown;
};

// The high-score screen shows a course's best time, or, for a course never cleared, that no
// time is kept yet; the record itself is left as it is.
TEST_F(GameTest, HighScoresShowNoTimeForACourseNeverCleared) {
    const std::vector<std::string> none = {"small:16", "small:10", "small:16", "small:16",
                                           "small:14", "small:16", "small:16", "small:16"};
    const BestTimeCase cases[] = {
        {"never cleared", kNoRecordTime, none},
        {"cleared",
         83456,
         {"small:1", "small:10", "small:2", "small:3", "small:14", "small:4", "small:5",
          "small:6"}},
        {"cleared just in time",
         kNoRecordTime - 1,
         {"small:9", "small:10", "small:5", "small:9", "small:14", "small:9", "small:9",
          "small:8"}},
        {"from a damaged file, too long", 700000, none},
        {"from a damaged file, negative", -5, none},
    };
    C_hiscore screen;
    for (const BestTimeCase& c : cases) {
        bestTime[1] = c.best;
        std::vector<std::string> row;
        for (const DrawnPicture& p : PicturesDrawnBy([&] { screen.draw(); })) {
            if (p.y == 196 - camY) row.push_back(p.cell);  // the second course's row
        }
        EXPECT_EQ(row, c.shown) << c.what;
        EXPECT_EQ(bestTime[1], c.best) << c.what;
    }
}

TEST(DistanceCells, FiveDigitsWithLeadingZerosThenTheUnit) {
    EXPECT_EQ(DistanceCells(1), (std::array<int, 6>{0, 0, 0, 0, 1, 11}));
    EXPECT_EQ(DistanceCells(12345), (std::array<int, 6>{1, 2, 3, 4, 5, 11}));
    EXPECT_EQ(DistanceCells(99999), (std::array<int, 6>{9, 9, 9, 9, 9, 11}));
    EXPECT_EQ(DistanceCells(1000000), (std::array<int, 6>{9, 9, 9, 9, 9, 11}));
    EXPECT_EQ(DistanceCells(-5), (std::array<int, 6>{0, 0, 0, 0, 0, 11}));
}

class EffectTest : public GameTest {
  protected:
    C_hefect* Effect(int kind, double x = 256, double y = 192) {
        PushObject(std::make_unique<C_hefect>(x, y, kind));
        return dynamic_cast<C_hefect*>(*objList.begin());
    }
    static void Step(C_obj* o, int frames = 1, int button = -1) {
        for (int i = 0; i < frames; ++i) {
            if (button >= 0) Press(static_cast<Button>(button));
            o->update();
            ReleaseAll();
        }
    }
    static int FadeTarget() {
        auto* fade = FindAs<C_feedout>("feedout");
        return fade ? fade->targetStage : -1;
    }
    static std::string Sheet(int handle) {
        for (const SheetFile& sheet : SheetFiles()) {
            for (int i = 0; i < sheet.cells; ++i) {
                if (sheet.handles[i] == handle)
                    return std::string(sheet.shortName) + ":" + std::to_string(i);
            }
        }
        return "none";
    }
};

TEST_F(EffectTest, CountdownPicturesByFrame) {
    C_hefect* e = Effect(C_hefect::kCountdown);
    std::vector<std::string> pictures;
    for (int frame = 1; frame <= 180; ++frame) {
        Step(e);
        if (frame == 29 || frame == 30 || frame == 60 || frame == 90 || frame == 120 ||
            frame == 179) {
            pictures.push_back(Sheet(e->graph));
        }
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"small:13", "enemy:8", "enemy:9", "enemy:10",
                                                  "enemy:11", "enemy:11"}));
    EXPECT_EQ(e->state, 2);
}

TEST_F(EffectTest, RetryMenuUpThenDownInOneFrame) {
    C_hefect* e = Effect(C_hefect::kRetryMenu);
    Step(e, 1, BUTTON_DOWN);
    EXPECT_EQ(e->effectCount, 1);
    Press(BUTTON_UP);
    Press(BUTTON_DOWN);
    Step(e);
    EXPECT_EQ(e->effectCount, 1);
    EXPECT_EQ(Sheet(e->graph), "menu:17");
}

TEST_F(EffectTest, RetryMenuFadesToANewRunOrTheTitleOnce) {
    for (const auto& [cursor, target] : {std::pair{0, kStageMain}, {1, kStageTitle}}) {
        objList.clear();
        C_hefect* e = Effect(C_hefect::kRetryMenu);
        e->effectCount = cursor;
        Step(e, 1, BUTTON_Z);
        EXPECT_EQ(FadeTarget(), target);
        Step(e, 1, BUTTON_Z);
        EXPECT_EQ(Count("feedout"), 1);
        EXPECT_EQ(e->state, 1);  // stays on screen during the fade
    }
}

TEST_F(EffectTest, PauseMenuResumesTheMusicWhereItStopped) {
    playState = kPlayPaused;
    musicHandle = musicHandles[0];
    C_hefect* e = Effect(C_hefect::kPauseMenu);
    EXPECT_EQ(e->drawOrder, 10);
    Step(e, 1, BUTTON_Z);
    EXPECT_EQ(playState, kPlayRunning);
    EXPECT_EQ(sounds, std::vector<std::string>{"piano"});
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(Count("feedout"), 0);
}

TEST_F(EffectTest, PauseMenuRestartAndTitleFadeOverTheFrozenRun) {
    for (const auto& [downs, target] :
         {std::pair{1, kStageMain}, {2, kStageTitle}, {5, kStageTitle}}) {
        objList.clear();
        playState = kPlayPaused;
        C_hefect* e = Effect(C_hefect::kPauseMenu);
        for (int i = 0; i < downs; ++i) Step(e, 1, BUTTON_DOWN);
        Step(e, 1, BUTTON_Z);
        EXPECT_EQ(FadeTarget(), target);
        EXPECT_EQ(playState, kPlayPaused);
        EXPECT_EQ(e->state, 2);
    }
}

class GoalTest : public EffectTest {
  protected:
    C_hefect* ReachGoal(int mode, int time) {
        gameMode = mode;
        runTime = time;
        playState = kPlayRunning;
        C_hefect* goal = Effect(C_hefect::kGoal, 576, 280);
        EXPECT_EQ(goal->drawOrder, 50);
        int frames = 0;
        while (playState == kPlayRunning && ++frames < 200) Step(goal);
        return goal;
    }
    static int SavedTime(int mode) {
        std::ifstream file(GameFolder() / "datasave.dat", std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(file)), {});
        if (b.size() != 20) return -2;
        const auto at = [&](int i) {
            return static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
        };
        const int o = 4 + 4 * mode;
        return at(o) | at(o + 1) << 8 | at(o + 2) << 16 | at(o + 3) << 24;
    }
};

TEST_F(GoalTest, GoalComesInWithTheGroundAndIsReachedMidScreen) {
    C_hefect* goal = ReachGoal(0, 50000);
    EXPECT_EQ(playState, kPlayGoal);
    EXPECT_LT(goal->x, 256);
    EXPECT_GE(goal->x, 253);
    EXPECT_EQ(goal->effectCount, 1);  // the celebration began in the same frame
    EXPECT_EQ(sounds, std::vector<std::string>{"SE_雷"});
    EXPECT_EQ(Count("hefect"), 2);  // with the clear banner
}

TEST_F(GoalTest, RecordsABetterTimeAndSavesEvenWhenNotBetter) {
    bestTime[0] = 60000;
    ReachGoal(0, 50000);
    EXPECT_EQ(bestTime[0], 50000);
    EXPECT_EQ(SavedTime(0), 50000);
    objList.clear();
    fs::remove(GameFolder() / "datasave.dat");
    ReachGoal(0, 50000);  // equal: not replaced, still saved
    EXPECT_EQ(bestTime[0], 50000);
    EXPECT_EQ(SavedTime(0), 50000);
    objList.clear();
    fs::remove(GameFolder() / "datasave.dat");
    ReachGoal(0, 70000);
    EXPECT_EQ(bestTime[0], 50000);
    EXPECT_EQ(SavedTime(0), 50000);
}

TEST_F(GoalTest, CheersThenRetryMenuAt180) {
    C_hefect* goal = ReachGoal(1, 1000);
    Step(goal, 18);
    EXPECT_EQ(sounds.back(), "SE_雷");
    Step(goal);
    EXPECT_EQ(sounds.back(), "SE_Kansei");
    Step(goal, 159);
    EXPECT_EQ(goal->effectCount, 179);
    EXPECT_EQ(Count("hefect"), 2);
    Step(goal);
    EXPECT_EQ(Count("hefect"), 3);
    EXPECT_EQ(dynamic_cast<C_hefect*>(*objList.begin())->effectKind, C_hefect::kRetryMenu);
}

TEST_F(GoalTest, FirstFinishOfTheLongestCourseUnlocksTheClosingScreen) {
    C_hefect* goal = ReachGoal(2, 1000);
    Step(goal, 179);
    EXPECT_EQ(congUnlocked, 1);
    EXPECT_EQ(FadeTarget(), kStageCong);
    std::ifstream file(GameFolder() / "datasave.dat", std::ios::binary);
    EXPECT_EQ(file.get(), 1);
    objList.clear();
    goal = ReachGoal(2, 1000);
    Step(goal, 179);
    EXPECT_EQ(Count("feedout"), 0);  // the second time: the retry menu
    EXPECT_EQ(dynamic_cast<C_hefect*>(*objList.begin())->effectKind, C_hefect::kRetryMenu);
}

TEST_F(EffectTest, ClosingScreenCheersAndDecidesFromTheFirstFrame) {
    C_hefect* e = Effect(C_hefect::kClosing, 272, 336);
    Step(e, 1, BUTTON_Z);
    EXPECT_EQ(FadeTarget(), kStageTitle);
    Step(e, 28);
    EXPECT_TRUE(sounds.empty());
    Step(e, 1, BUTTON_Z);
    EXPECT_EQ(sounds, std::vector<std::string>{"SE_Kansei"});
    EXPECT_EQ(Count("feedout"), 1);
    Step(e, 200);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(EffectTest, FallingBodyLeavesBelowTheScreen) {
    PushObject(std::make_unique<C_pdie>(100, 200, 100, 200));
    C_obj* body = Find("pdie");
    int frames = 0;
    while (body->state == 1 && frames < 200) {
        Step(body);
        ++frames;
    }
    EXPECT_GT(body->y, 484);
    EXPECT_LT(body->y - body->vy + 0.5, 484.0 + 1e-9);  // the frame before was still on
    EXPECT_EQ(body->x, 100 - 2.0 * frames);
}

TEST_F(EffectTest, LifeGaugeFollowsTheLives) {
    PushObject(std::make_unique<C_life>());
    C_obj* gauge = Find("life");
    for (const int lives : {3, 2, 1, 0}) {
        lifeCount = lives;
        Step(gauge);
        EXPECT_EQ(Sheet(dynamic_cast<C_chara*>(gauge)->graph),
                  "enemy:" + std::to_string(12 + lives));
    }
    lifeCount = 4;
    Step(gauge);
    EXPECT_EQ(Sheet(dynamic_cast<C_chara*>(gauge)->graph), "enemy:12");
}

TEST_F(GameTest, FadeOutSwitchesOnItsFiftySecondUpdate) {
    PushObject(std::make_unique<C_feedout>(kStageCong));
    C_obj* fade = Find("feedout");
    for (int i = 0; i < 51; ++i) fade->update();
    EXPECT_EQ(loopMode, kLoopPlay);
    fade->update();
    EXPECT_EQ(loopMode, kLoopResetScene);
    EXPECT_EQ(stageNo, kStageCong);
    EXPECT_EQ(Count("feed"), 0);
    fade->update();
    EXPECT_EQ(Count("feed"), 1);
    fade->update();
    EXPECT_EQ(fade->state, 1);
    fade->update();
    EXPECT_EQ(fade->state, 2);
}

TEST_F(GameTest, FadeInBrightensInFiftyOneUpdates) {
    PushObject(std::make_unique<C_feedin>());
    auto* fade = FindAs<C_chara>("feed");
    for (int i = 0; i < 51; ++i) fade->update();
    EXPECT_EQ(fade->alpha, 0);
    EXPECT_EQ(fade->state, 1);
    fade->update();
    EXPECT_EQ(fade->state, 2);
}

// The darkness of the fade's box, if one is drawn over the whole screen in the calls.
std::optional<int> FadeBox(const std::vector<DrawCall>& calls) {
    for (const DrawCall& call : calls) {
        if (call.kind == DrawCall::Kind::FilledBox && call.w >= 512 && call.color == 0)
            return call.alpha;
    }
    return std::nullopt;
}

// A run's countdown shows its first number half a second into the fade-in that opens the stage:
// by then the screen must be nearly light, so the number is not seen through the dark.
TEST_F(GameTest, TheCountdownsFirstNumberMeetsANearlyLightScreen) {
    objList.clear();
    auto black = std::make_unique<C_feedout>(kStageMain);
    black->alpha = 255;
    PushObject(std::move(black));
    bool wasBlack = false;
    for (int frame = 0; frame < 120; ++frame) {
        std::vector<DrawCall> calls;
        RecordDraws(&calls);
        ASSERT_TRUE(StepFrame());
        RecordDraws(nullptr);
        const auto* countdown = FindAs<C_hefect>("hefect");
        if (countdown && countdown->graph == enemyHandles[8]) {
            EXPECT_TRUE(wasBlack);
            EXPECT_LE(FadeBox(calls).value_or(0), 255 / 10) << "frame " << frame;
            return;
        }
        wasBlack |= FadeBox(calls) == 255;
    }
    FAIL() << "the countdown showed no number";
}

TEST_F(GameTest, ScrollingPictureWrapsToExactly256) {
    PushObject(std::make_unique<C_backimg>());
    C_obj* picture = Find("backimg");
    std::vector<double> xs;
    for (int i = 0; i < 172; ++i) {
        picture->update();
        xs.push_back(picture->x);
    }
    EXPECT_EQ(xs[0], 253);
    EXPECT_EQ(xs[169], 256 - 3 * 170);
    EXPECT_EQ(xs[170], 256);  // -257 went back to 256: a period of 171
    EXPECT_EQ(xs[171], 253);
    gameSpeed = 2.0;
    picture->update();
    EXPECT_EQ(picture->x, 247);
    playState = kPlayCountdown;
    picture->update();
    EXPECT_EQ(picture->x, 247);
}

class TitleTest : public EffectTest {
  protected:
    C_title* Title() {
        stageNo = kStageTitle;
        PushObject(std::make_unique<C_title>());
        return FindAs<C_title>("title");
    }
};

TEST_F(TitleTest, PressStartThenTheThreeItemMenu) {
    C_title* t = Title();
    Step(t);
    EXPECT_EQ(Sheet(t->graph), "small:13");
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(t->phase, C_title::kMainMenu);
    Step(t, 1, BUTTON_DOWN);
    Step(t, 1, BUTTON_DOWN);
    EXPECT_EQ(t->menuCursor, 2);
    Step(t, 1, BUTTON_DOWN);  // no fourth item
    EXPECT_EQ(t->menuCursor, 2);
    EXPECT_EQ(Sheet(t->graph), "menu:2");
    Press(BUTTON_DOWN);
    Step(t, 1, BUTTON_UP);
    EXPECT_EQ(t->menuCursor, 1);
    EXPECT_EQ(Sheet(t->graph), "menu:2");  // the picture shows the cursor before the move
    Step(t);
    EXPECT_EQ(Sheet(t->graph), "menu:1");
}

TEST_F(TitleTest, BackAndDecideTogetherStartTheFirstCourse) {
    C_title* t = Title();
    t->phase = C_title::kCourseSelect;
    t->menuCursor = 2;
    Press(BUTTON_X);
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(gameMode, 0);
    EXPECT_EQ(FadeTarget(), kStageMain);
    EXPECT_EQ(t->phase, C_title::kLeaving);
}

TEST_F(TitleTest, CourseSelectionChoosesTheMode) {
    C_title* t = Title();
    t->phase = C_title::kMainMenu;
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(t->phase, C_title::kCourseSelect);
    Step(t, 1, BUTTON_DOWN);
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(gameMode, 1);
    EXPECT_EQ(FadeTarget(), kStageMain);
    Step(t, 10, BUTTON_Z);
    EXPECT_EQ(Count("feedout"), 1);
}

TEST_F(TitleTest, EndlessIsItemOneWithOrWithoutTheFourthItem) {
    for (const int unlocked : {0, 1}) {
        objList.clear();
        congUnlocked = unlocked;
        WriteSaveFile();
        gameMode = 0;
        C_title* t = Title();
        t->phase = C_title::kMainMenu;
        Step(t, 1, BUTTON_DOWN);
        EXPECT_EQ(Sheet(t->graph), unlocked ? "menu:4" : "menu:0");
        Step(t, 1, BUTTON_Z);
        EXPECT_EQ(gameMode, kModeEndless);
        EXPECT_EQ(FadeTarget(), kStageMain);
    }
}

TEST_F(TitleTest, FourthItemLeadsToTheClosingScreen) {
    congUnlocked = 1;
    WriteSaveFile();
    gameMode = 1;
    C_title* t = Title();
    t->phase = C_title::kMainMenu;
    Step(t, 5, BUTTON_DOWN);
    EXPECT_EQ(t->menuCursor, 3);
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(FadeTarget(), kStageCong);
    EXPECT_EQ(gameMode, 1);
}

TEST_F(TitleTest, HighScoresOpenAndCloseOnTheFirstItem) {
    C_title* t = Title();
    t->phase = C_title::kMainMenu;
    t->menuCursor = 2;
    Step(t, 1, BUTTON_Z);
    EXPECT_EQ(t->phase, C_title::kHighScores);
    EXPECT_EQ(hiscoreOpen, 1);
    ASSERT_NE(Find("hiscore"), nullptr);
    Step(t);
    EXPECT_EQ(t->y, 192);
    EXPECT_EQ(Sheet(t->graph), "big:2");
    Step(t, 1, BUTTON_X);
    EXPECT_EQ(t->phase, C_title::kMainMenu);
    EXPECT_EQ(t->menuCursor, 0);
    EXPECT_EQ(t->y, 288);
    EXPECT_EQ(hiscoreOpen, 0);
    Find("hiscore")->update();
    EXPECT_EQ(Find("hiscore")->state, 2);
}

TEST_F(TitleTest, TitleReadsTheSaveFile) {
    std::ofstream(GameFolder() / "datasave.dat", std::ios::binary)
        << Bytes({1, 1000, 2000, 3000, 4000});
    Title();
    EXPECT_EQ(congUnlocked, 1);
    EXPECT_EQ(bestDistance, 4000);
}

}  // namespace
