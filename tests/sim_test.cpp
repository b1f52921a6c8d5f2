// The simulator itself, and whole runs of the game played through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/button_map.h"
#include "support/sim_run.h"

namespace fs = std::filesystem;

namespace {

// The shipped main map without its spawner: a run with nothing in the way.
std::string QuietMainMap() {
    std::ifstream file(fs::path(POKOTAN_DATA_DIR) / "csv" / "main.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    const std::size_t at = text.find("monoMan:-1");
    if (at != std::string::npos) text.replace(at, 10, "-1");
    return text;
}

std::string Graph(const SimRun& run, int frame, const std::string& name) {
    const Json* o = run.object(frame, name);
    if (!o) return "missing";
    return (*o)["graph"].isNull() ? "null" : (*o)["graph"].string();
}

std::int32_t SavedInt(const SimRun& run, int index) {
    const std::string bytes = run.file("datasave.dat");
    if (bytes.size() != 20) return -12345;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(4 * index + i)]);
    return static_cast<std::int32_t>(v);
}

SimRequest Request(int frames, const std::string& input = "") {
    SimRequest request;
    request.frames = frames;
    request.input = input;
    return request;
}

SimRequest WithArguments(SimRequest request, std::vector<std::string> arguments) {
    request.extraArguments = std::move(arguments);
    return request;
}

SimRequest Drawn(SimRequest request) {
    request.draw = true;
    return request;
}

SimRequest Seeded(SimRequest request, unsigned seed) {
    request.seed = seed;
    return request;
}

SimRequest QuietRun(int frames, const std::string& input) {
    SimRequest request = Request(frames, input);
    request.mapFiles = {{"main", QuietMainMap()}};
    return request;
}

TEST(Simulator, SameSeedAndInputGiveTheSameTrace) {
    const std::string input =
        "20 tap Z\n40 tap DOWN\n60 tap Z\n300 tap UP\n420 down DOWN\n430 up DOWN\n";
    SimRequest request = Request(900, input);
    request.seed = 5;
    const SimRun first = RunSim(request);
    const SimRun second = RunSim(request);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(first.frames.size(), 900u);
    EXPECT_EQ(first.file("trace.jsonl"), second.file("trace.jsonl"));
}

TEST(Simulator, TapHoldsExactlyOneFrame) {
    // Two taps on neighbouring frames are one press; with a frame between them, two.
    const SimRun joined = RunSim(Request(40, "10 tap Z\n11 tap Z\n"));
    const SimRun apart = RunSim(Request(40, "10 tap Z\n12 tap Z\n"));
    EXPECT_EQ(Graph(joined, 40, "title"), "menu:0");
    EXPECT_EQ(Graph(apart, 40, "title"), "menu:8");
}

TEST(Simulator, DownHoldsUntilUp) {
    const SimRun held = RunSim(Request(60, "10 down Z\n41 tap Z\n"));
    const SimRun released = RunSim(Request(60, "10 down Z\n40 up Z\n41 tap Z\n"));
    EXPECT_EQ(Graph(held, 60, "title"), "menu:0");
    EXPECT_EQ(Graph(released, 60, "title"), "menu:8");
}

TEST(Simulator, PadBitsAndScanCodesWork) {
    // Pad bit 7 is the decide button's slot; scan code 44 is Z.
    const SimRun run = RunSim(Request(40, "10 tap pad:7\n20 tap key:44\n"));
    EXPECT_EQ(Graph(run, 40, "title"), "menu:8");
}

TEST(Simulator, EscapeEndsTheRunWithSuccess) {
    const SimRun run = RunSim(Request(500, "37 tap ESCAPE\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.frames.size(), 37u);
}

TEST(Simulator, BadArgumentsAndInputsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "many"}, {"--seed", "-1"}, {"--shot", "nope"}, {"--bogus"}, {"--frames"}};
    for (const auto& arguments : bad) {
        const SimRun run = RunSim(WithArguments(Request(1), arguments));
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
    for (const char* input : {"10 press Z\n", "0 tap Z\n", "5 tap F13\n", "5 tap key:256\n",
                              "5 tap pad:16\n", "x tap Z\n"}) {
        const SimRun run = RunSim(Request(1, input));
        EXPECT_EQ(run.exitCode, 2) << input;
        EXPECT_NE(run.errors.find("line 1"), std::string::npos) << run.errors;
    }
    const SimRun missing = RunSim(WithArguments(Request(1), {"--input", "no-such-file"}));
    EXPECT_EQ(missing.exitCode, 2);
}

TEST(Simulator, ShotsAreWritten) {
    const SimRun run = RunSim(Drawn(WithArguments(Request(5), {"--shot", "3:three.png"})));
    EXPECT_EQ(run.file("three.png").substr(1, 3), "PNG");
}

TEST(Simulator, NoDrawLeavesTheTraceUnchanged) {
    const std::string input = "20 tap Z\n40 tap DOWN\n60 tap Z\n";
    const SimRun drawn = RunSim(Drawn(Request(400, input)));
    const SimRun undrawn = RunSim(Request(400, input));
    EXPECT_EQ(drawn.file("trace.jsonl"), undrawn.file("trace.jsonl"));
}

// Title, main menu item 1: the endless mode.
constexpr const char* kStartEndless = "20 tap Z\n40 tap DOWN\n60 tap Z\n";
// Title, main menu item 0, course `n`.
std::string StartCourse(int n) {
    std::string input = "20 tap Z\n40 tap Z\n";
    for (int i = 0; i < n; ++i) input += std::to_string(50 + 10 * i) + " tap DOWN\n";
    return input + "90 tap Z\n";
}

TEST(Game, StageChangeShowsTwoBlackFramesAndKeepsTheFadeOut) {
    const SimRun run = RunSim(Request(200, kStartEndless));
    const int reset = run.firstFrame("loopMode", 2);
    ASSERT_GT(reset, 0);
    EXPECT_EQ(run.frame(reset)["stageNo"].integer(), 1);
    EXPECT_EQ(run.frame(reset + 1)["loopMode"].integer(), 0);
    ASSERT_EQ(run.frame(reset + 1)["objects"].size(), 1u);
    EXPECT_EQ(run.frame(reset + 1)["objects"][0]["name"].string(), "feedout");
    EXPECT_EQ(run.frame(reset + 2)["loopMode"].integer(), 1);
    EXPECT_NE(run.object(reset + 2, "zenta"), nullptr);
    EXPECT_NE(run.object(reset + 2, "feedout"), nullptr);
    EXPECT_EQ(run.frame(reset + 2)["lifeCount"].integer(), 3);
    EXPECT_EQ(run.frame(reset + 2)["gameMode"].integer(), 3);
    // The fade-out makes the fade-in in the first frame the new stage runs its passes.
    EXPECT_EQ(run.object(reset + 2, "feed"), nullptr);
    EXPECT_NE(run.object(reset + 3, "feed"), nullptr);
}

TEST(Game, CountdownShowsThreeTwoOneGo) {
    const SimRun run = RunSim(Request(400, kStartEndless));
    const int start = run.firstFrame("playState", 3);
    ASSERT_GT(start, 0);
    // The countdown effect is updated first in the frame after the stage start.
    const std::vector<std::pair<int, std::string>> expected = {{start + 29, "small:13"},
                                                               {start + 30, "enemy:8"},
                                                               {start + 60, "enemy:9"},
                                                               {start + 90, "enemy:10"},
                                                               {start + 120, "enemy:11"}};
    for (const auto& [frame, picture] : expected) {
        const Json* effect = nullptr;
        for (const Json& o : run.frame(frame)["objects"].array()) {
            if (o["name"].string() == "hefect") effect = &o;
        }
        ASSERT_NE(effect, nullptr) << frame;
        EXPECT_EQ((*effect)["graph"].string(), picture) << frame - start;
    }
    EXPECT_EQ(run.frame(start + 119)["playState"].integer(), 3);
    EXPECT_EQ(run.frame(start + 120)["playState"].integer(), 0);
}

TEST(Game, PauseAndResumeContinueTheMusic) {
    const SimRun run = RunSim(Request(500, std::string(kStartEndless) + "350 tap C\n400 tap Z\n"));
    EXPECT_EQ(run.frame(350)["playState"].integer(), 1);
    EXPECT_EQ(run.frame(399)["runDistance"].number(), run.frame(350)["runDistance"].number());
    EXPECT_EQ(run.frame(400)["playState"].integer(), 0);
    const auto sounds = run.sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), std::pair<int, std::string>{350, "tomar"}),
              sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), std::pair<int, std::string>{400, "piano"}),
              sounds.end());
    EXPECT_GT(run.frame(500)["runDistance"].number(), run.frame(400)["runDistance"].number());
}

TEST(Game, EndlessRunEndsInGameOverRetryAndARecord) {
    const SimRun run = RunSim(Seeded(Request(4000, kStartEndless), 2));
    const int over = run.firstFrame("playState", 2);
    ASSERT_GT(over, 0) << "the player should lose three lives without any input";
    EXPECT_EQ(run.frame(over)["lifeCount"].integer(), 0);
    EXPECT_NE(run.object(over, "pdie"), nullptr);
    // The spawner counts from the frame the run ended; when it acts after the thing that
    // ended it, that frame already counts.
    int gameOver = over;
    while (gameOver < over + 130 && run.count(gameOver, "hefect") == 0) ++gameOver;
    EXPECT_GE(gameOver - over, 119);
    EXPECT_LE(gameOver - over, 120);
    EXPECT_EQ(Graph(run, gameOver + 1, "hefect"), "big:1");  // its own picture from its update
    EXPECT_EQ(run.count(gameOver + 79, "hefect"), 1);
    EXPECT_EQ(run.count(gameOver + 80, "hefect"), 2);
    const int score = static_cast<int>(run.frame(over)["runDistance"].number() / 20.0);
    EXPECT_EQ(run.frame(gameOver)["bestDistance"].integer(), score);
    EXPECT_EQ(SavedInt(run, 4), score);
}

TEST(Game, CourseGoalRecordsTheTimeAndOffersARetry) {
    const SimRun run = RunSim(QuietRun(5000, StartCourse(0)));
    const int goal = run.firstFrame("playState", 10);
    ASSERT_GT(goal, 0);
    const int time = run.frame(goal)["runTime"].integer();
    EXPECT_GT(time, 0);
    EXPECT_EQ(run.frame(goal)["bestTime"][0].integer(), time);
    EXPECT_EQ(SavedInt(run, 1), time);
    EXPECT_EQ(SavedInt(run, 0), 0);
    EXPECT_EQ(run.count(goal + 178, "hefect"), 2);
    EXPECT_EQ(run.count(goal + 179, "hefect"), 3);
    EXPECT_EQ(run.frame(goal + 100)["runTime"].integer(), time);
}

// The run's map puts the cat where the rival and the goal are drawn from: the rival that
// catches it stands right behind it, and the gate is at the cat when the goal fires.
TEST(Game, RivalCatchesFromBehindAndTheGoalFiresAtTheGate) {
    const auto x = [](const SimRun& run, int frame, const std::string& name) {
        const Json* o = run.object(frame, name);
        return o ? (*o)["x"].number() : 1e9;
    };
    const SimRun caught = RunSim(Request(3000, StartCourse(0)));  // hit by everything
    const int over = caught.firstFrame("playState", 2);
    ASSERT_GT(over, 0);
    const double gap = x(caught, over, "zenta") - x(caught, over, "you");
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 32);

    const SimRun won = RunSim(QuietRun(5000, StartCourse(0)));
    const int goal = won.firstFrame("playState", 10);
    ASSERT_GT(goal, 0);
    const Json* gate = nullptr;
    for (const Json& o : won.frame(goal)["objects"].array()) {
        if (o["name"].string() == "hefect" && o["y"].number() == 280) gate = &o;
    }
    ASSERT_NE(gate, nullptr);
    const double ahead = (*gate)["x"].number() - x(won, goal, "zenta");
    EXPECT_GE(ahead, 0);
    EXPECT_LE(ahead, 16);
}

// A recorded endless run in which well-timed jumps clear everything for 4000 frames. Any
// change to the spawner's random choices, the things' movement, the player's jump or the hit
// boxes shows up here as a hit.
TEST(Replay, EndlessDodgesSeedOne) {
    std::ifstream file(fs::path(POKOTAN_FIXTURES) / "replays" / "endless_dodges_seed1.txt");
    const std::string input((std::istreambuf_iterator<char>(file)), {});
    const SimRun run = RunSim(Seeded(Request(4000, input), 1));
    ASSERT_EQ(run.frames.size(), 4000u);
    for (const auto& [frame, sound] : run.sounds()) EXPECT_NE(sound, "tdamage") << frame;
    EXPECT_EQ(run.frame(4000)["lifeCount"].integer(), 3);
    EXPECT_EQ(run.frame(4000)["playState"].integer(), 0);
    std::set<std::string> seen;
    for (const Json& frame : run.frames) {
        for (const Json& o : frame["objects"].array()) {
            if (o["name"].string() == "mono" && !o["graph"].isNull())
                seen.insert(o["graph"].string());
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"enemy:0", "enemy:1", "enemy:2", "small:12"}));
    std::set<std::string> moves;
    for (const auto& [frame, sound] : run.sounds()) moves.insert(sound);
    EXPECT_TRUE(moves.count("janp") && moves.count("mawa"))
        << "crows are slid under, the rest jumped";
}

// A recorded run of the second course that clears every thing and beats the rival to the goal,
// sprint included.
TEST(Replay, SecondCourseToTheGoalSeedFour) {
    std::ifstream file(fs::path(POKOTAN_FIXTURES) / "replays" / "course2_dodges_seed4.txt");
    const std::string input((std::istreambuf_iterator<char>(file)), {});
    const SimRun run = RunSim(Seeded(Request(5800, input), 4));
    for (const auto& [frame, sound] : run.sounds()) EXPECT_NE(sound, "tdamage") << frame;
    const int goal = run.firstFrame("playState", 10);
    ASSERT_GT(goal, 0);
    EXPECT_EQ(run.frame(goal)["gameMode"].integer(), 1);
    EXPECT_GE(run.frame(goal)["runDistance"].number(), 10000);
    const int time = run.frame(goal)["runTime"].integer();
    EXPECT_EQ(time, 84384);
    EXPECT_EQ(run.frame(goal)["bestTime"][1].integer(), time);
    EXPECT_EQ(SavedInt(run, 2), time);
    EXPECT_EQ(run.count(goal + 179, "hefect"), 3);  // goal, banner and the retry menu
}

// The whole game: the longest course to its first finish, the closing screen, back to the
// title with its fourth item, the high scores, and the records after a restart.
TEST(Game, WholeGameFromTitleToClosingScreenAndBack) {
    SimRequest request = QuietRun(9000, StartCourse(2));
    SimRun run = RunSim(request);
    const int goal = run.firstFrame("playState", 10);
    ASSERT_GT(goal, 0);
    EXPECT_EQ(run.frame(goal)["gameMode"].integer(), 2);
    const int cong = run.firstFrame("stageNo", 2);
    ASSERT_GT(cong, goal + 179);
    EXPECT_EQ(run.frame(cong)["congUnlocked"].integer(), 1);
    EXPECT_EQ(SavedInt(run, 0), 1);
    const int time = SavedInt(run, 3);
    EXPECT_EQ(time, run.frame(goal)["runTime"].integer());

    // The closing screen, then the title again, now with four items; then the high scores.
    const int closing = cong + 120;
    std::string input = std::to_string(closing) + " tap Z\n";
    const int title = closing + 70;
    input += std::to_string(title) + " tap Z\n";
    input +=
        std::to_string(title + 20) + " tap DOWN\n" + std::to_string(title + 30) + " tap DOWN\n";
    input += std::to_string(title + 40) + " tap Z\n";
    request.frames = cong + 300;
    request.input = StartCourse(2) + input;
    run = RunSim(request);  // in a new folder: the same run, now with the rest of the path
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.object(cong + 10, "hefect"), nullptr);
    EXPECT_EQ(run.frame(title)["stageNo"].integer(), 0);
    EXPECT_EQ(Graph(run, title + 40, "title"), "menu:6");  // four items: cells 4..7
    EXPECT_EQ(run.frame(title + 41)["hiscoreOpen"].integer(), 1);
    EXPECT_NE(run.object(title + 41, "hiscore"), nullptr);

    // A new start of the program reads the records back.
    request.folder = run.folder;
    request.frames = 5;
    request.input = "";
    run = RunSim(request);
    EXPECT_EQ(run.frame(1)["congUnlocked"].integer(), 1);
    EXPECT_EQ(run.frame(1)["bestTime"][2].integer(), time);
}

// ---- Replays and the ghost -------------------------------------------------------------------

std::string Fixture(const std::string& name) {
    std::ifstream file(fs::path(POKOTAN_FIXTURES) / "replays" / name);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A course to the goal and an endless run to its end, both new bests: the first frames of the
// trace are the menus, then the run from the frame its stage starts. The endless run is paused,
// loses the focus (which pauses it too) and resumes, and holds a button across its start.
struct BestRun {
    const char* what;
    SimRequest request;
    const char* replay;
    std::vector<std::pair<int, int>> playStates;  // frames of the run and their playState
};

std::vector<BestRun> BestRuns() {
    const std::string endless =
        "20 tap Z\n40 tap DOWN\n60 down Z\n150 up Z\n250 tap UP\n300 tap C\n330 tap Z\n"
        "500 focus-lost\n530 focus-gained\n560 tap Z\n600 down DOWN\n640 up DOWN\n";
    return {
        {"the second course",
         Seeded(Request(5800, Fixture("course2_dodges_seed4.txt")), 4),
         "best-normal.replay",
         {}},
        {"an endless run",
         Seeded(Request(4000, endless), 7),
         "best-endless.replay",
         {{299, 0}, {305, 1}, {335, 0}, {505, 1}, {535, 1}, {565, 0}}},
    };
}

// Each best run is played once for the whole test program (they are the slowest runs here).
const SimRun& Original(const BestRun& best) {
    static std::map<std::string, SimRun> played;
    auto found = played.find(best.what);
    if (found == played.end()) found = played.emplace(best.what, RunSim(best.request)).first;
    return found->second;
}

TEST(Replays, ABestOfEachModePlaysBackToTheSameTrace) {
    for (const BestRun& best : BestRuns()) {
        const SimRun& original = Original(best);
        ASSERT_EQ(original.exitCode, 0) << best.what << original.errors;
        for (const auto& [frame, state] : best.playStates)
            EXPECT_EQ(original.frame(frame)["playState"].integer(), state) << frame;
        const std::string replay = original.file(best.replay);
        ASSERT_FALSE(replay.empty()) << best.what << ": no replay kept";
        EXPECT_LT(replay.size(), 8000u) << best.what;

        SimRequest again;
        again.replay = best.replay;
        again.files = {{best.replay, replay}};
        const SimRun played = RunSim(again);
        ASSERT_EQ(played.exitCode, 0) << best.what << played.errors;
        const auto originalLines = Lines(original.file("trace.jsonl"));
        const auto playedLines = Lines(played.file("trace.jsonl"));
        ASSERT_FALSE(playedLines.empty()) << best.what;
        const int start = static_cast<int>(played.frames.front()["frame"].integer());
        ASSERT_GT(start, 60) << best.what << ": the run starts after the menus";
        ASSERT_LE(start - 1 + playedLines.size(), originalLines.size()) << best.what;
        for (std::size_t i = 0; i < playedLines.size(); ++i) {
            ASSERT_EQ(playedLines[i], originalLines[start - 1 + i])
                << best.what << ": frame " << start + static_cast<int>(i);
        }
        // The replay ends on the frame that made the record.
        const Json& last = played.frames.back();
        const bool course = last["gameMode"].integer() != 3;
        EXPECT_NE(course ? last["bestTime"][last["gameMode"].integer()].integer()
                         : last["bestDistance"].integer(),
                  course ? 599999 : 0)
            << best.what;
        // Watching saves nothing: no records file, no other replay.
        EXPECT_FALSE(fs::exists(played.folder / "datasave.dat")) << best.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(played.folder), {}),
                  std::distance(fs::directory_iterator(MakeGameFolder()), {}) + 4)
            << best.what << ": the replay, the input, the trace and the errors only";
    }
}

TEST(Replays, ADamagedReplayIsRefusedAndTheGameRunsOn) {
    const BestRun course = BestRuns().front();
    std::string replay = Original(course).file(course.replay);
    ASSERT_GT(replay.size(), 300u);
    replay[replay.size() / 2] = static_cast<char>(replay[replay.size() / 2] ^ 0x40);

    SimRequest watch;
    watch.replay = course.replay;
    watch.files = {{course.replay, replay}};
    const SimRun refused = RunSim(watch);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.errors.find("it is damaged"), std::string::npos) << refused.errors;

    // As a course's ghost: said once on the log, and the course is raced without it.
    SimRequest race = Request(600, StartCourse(1));
    race.files = {{course.replay, replay}};
    const SimRun raced = RunSim(race);
    ASSERT_EQ(raced.exitCode, 0);
    int said = 0;
    for (const Json& frame : raced.frames) {
        for (const Json& text : frame["log"].array())
            said += text.string().find("best-normal.replay is not used for the ghost") == 0;
    }
    EXPECT_EQ(said, 1);
    EXPECT_EQ(raced.frame(600)["playState"].integer(), 0) << "the run goes on";
}

// The ghost is drawn only: a course raced with its best run's ghost has the trace it has
// without; the pictures differ, and with the ghost turned off in the settings they do not. While
// the player blinks after a hit (this run is hit at frames 442 and 554) the blinking cat is the
// one cat to see.
TEST(Ghost, DrawnOnlyAndOnlyWhenOn) {
    const BestRun course = BestRuns().front();
    const std::string replay = Original(course).file(course.replay);
    ASSERT_FALSE(replay.empty());
    const std::string input = StartCourse(1) + "430 tap UP\n600 tap UP\n";
    const auto race = [&](std::map<std::string, std::string> files) {
        SimRequest request = Drawn(Seeded(Request(620, input), 9));
        request.files = std::move(files);
        request.extraArguments = {"--shot", "430:ghost.png", "--shot", "620:blinking.png"};
        return RunSim(request);
    };
    const SimRun without = race({});
    const SimRun with = race({{course.replay, replay}});
    const SimRun off = race({{course.replay, replay}, {"settings.txt", "ghost off\n"}});
    EXPECT_EQ(with.file("trace.jsonl"), without.file("trace.jsonl"));
    EXPECT_TRUE(with.file("ghost.png") != without.file("ghost.png")) << "no ghost drawn";
    EXPECT_TRUE(off.file("ghost.png") == without.file("ghost.png")) << "a ghost drawn while off";
    EXPECT_TRUE(with.file("blinking.png") == without.file("blinking.png"))
        << "a ghost drawn while the player blinks";
}

}  // namespace

// The options screen, worked by scripted keys from the title: the pause button opens it, and
// every change is in settings.txt or configsave.dat when the screen is left.
namespace {

// The key configsave.dat gives a button (its second half: eight scan codes).
int SavedKey(const SimRun& run, int button) {
    const std::string bytes = run.file("configsave.dat");
    if (bytes.size() != 64) return -1;
    return static_cast<unsigned char>(bytes[static_cast<std::size_t>(32 + 4 * button)]);
}

// From the title to the controls page with the jump row chosen: C, four rows down, decide.
constexpr const char* kToControls =
    "20 tap C\n30 tap DOWN\n32 tap DOWN\n34 tap DOWN\n36 tap DOWN\n40 tap Z\n";

}  // namespace

TEST(Options, AChangedSettingIsKeptAndTheTitleMenuStaysAsItWas) {
    const struct {
        const char* what;
        const char* input;
        const char* line;
    } cases[] = {
        {"the music down twice", "20 tap C\n30 tap LEFT\n40 tap LEFT\n50 tap X\n", "music 8\n"},
        // A touch screen has decide but no left or right: from the loudest it goes to silence.
        {"decide on the loudest music", "20 tap C\n30 tap Z\n50 tap X\n", "music 0\n"},
        {"the effects up from 9", "20 tap C\n25 tap DOWN\n30 tap LEFT\n40 tap RIGHT\n50 tap X\n",
         "effects 10\n"},
        {"the language", "20 tap C\n25 tap UP\n27 tap UP\n30 tap RIGHT\n50 tap X\n",
         "language en\n"},
    };
    for (const auto& c : cases) {
        SimRequest request = Request(120, c.input);
        request.files = {{"settings.txt", "language ja\n"}};
        const SimRun run = RunSim(request);
        EXPECT_EQ(run.count(21, "options"), 1) << c.what;
        EXPECT_EQ(run.count(52, "options"), 0) << c.what;
        EXPECT_NE(run.file("settings.txt").find(c.line), std::string::npos) << c.what;
        EXPECT_EQ(run.file("configsave.dat"), "") << c.what << ": nothing asked of the buttons";
        // The title was left in its press-to-start screen, as the options found it.
        EXPECT_EQ(Graph(run, 100, "title"), Graph(run, 19, "title")) << c.what;
    }
}

TEST(Options, AKeyPressedForJumpJumpsInACourseAndARefusedKeyChangesNothing) {
    const std::string remap = std::string(kToControls) +
                              "50 tap Z\n60 tap ESCAPE\n70 tap key:" + std::to_string(kKeySpace) +
                              "\n80 tap X\n90 tap X\n";
    std::string course;
    for (const std::string line : {"120 tap Z\n", "140 tap Z\n", "190 tap Z\n"}) course += line;
    const SimRun run = RunSim(QuietRun(700, remap + course + "600 tap key:57\n"));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.frames.size(), 700u) << "Escape while a key is awaited does not end the game";
    EXPECT_EQ(SavedKey(run, BUTTON_UP), kKeySpace);
    const Json* cat = run.object(601, "zenta");
    ASSERT_NE(cat, nullptr);
    EXPECT_LT((*cat)["vy"].number(), 0) << "the space bar jumps";
}

TEST(Options, AKeyAnotherButtonHasIsSwappedAndMIsRefused) {
    // Jump gets Z, decide's key: decide takes jump's up arrow. M is refused first.
    const std::string input = std::string(kToControls) + "50 tap Z\n60 tap key:50\n70 tap Z\n";
    const SimRun run = RunSim(Request(100, input));
    EXPECT_EQ(SavedKey(run, BUTTON_UP), DefaultButtonMap().key[BUTTON_Z]);
    EXPECT_EQ(SavedKey(run, BUTTON_Z), DefaultButtonMap().key[BUTTON_UP]);
    EXPECT_EQ(run.file("settings.txt").find("mute on"), std::string::npos);
}

// A run played with an assist keeps datasave.dat as it was and its record apart; the same run
// is played by the same rules, only slower in real time.
TEST(Assists, AnAssistedEndlessRunKeepsItsRecordApart) {
    // A kept best of 5 m, which either run beats.
    const std::string records("\0\0\0\0\xbf\x27\x09\0\xbf\x27\x09\0\xbf\x27\x09\0\x05\0\0\0", 20);
    SimRequest request = Seeded(Request(4000, kStartEndless), 2);
    request.files = {{"settings.txt", "assist-speed 80\n"}, {"datasave.dat", records}};
    const SimRun assisted = RunSim(request);
    request.files.erase("settings.txt");
    const SimRun plain = RunSim(request);
    const int over = plain.firstFrame("playState", 2);
    ASSERT_GT(over, 0);
    EXPECT_EQ(assisted.firstFrame("playState", 2), over);
    EXPECT_EQ(assisted.frame(over)["runDistance"].number(),
              plain.frame(over)["runDistance"].number());
    EXPECT_EQ(assisted.file("datasave.dat"), records) << "no plain record was made";
    EXPECT_EQ(assisted.frame(over + 200)["bestDistance"].integer(), 5);
    EXPECT_GT(SavedInt(plain, 4), 5);
    const int score = static_cast<int>(plain.frame(over)["runDistance"].number() / 20.0);
    EXPECT_NE(assisted.file("assisted.txt").find("endless " + std::to_string(score) + "\n"),
              std::string::npos);
    EXPECT_EQ(plain.file("assisted.txt"), "");
    EXPECT_NE(assisted.file("best-endless-assisted.replay"), "");
    EXPECT_EQ(assisted.file("best-endless.replay"), "");
}

TEST(Assists, InvincibleThingsPassThroughTheCat) {
    SimRequest request = Seeded(Request(3000, kStartEndless), 2);
    request.files = {{"settings.txt", "assist-invincible on\n"}};
    const SimRun run = RunSim(request);
    EXPECT_EQ(run.firstFrame("playState", 2), 0);
    EXPECT_EQ(run.frame(3000)["lifeCount"].integer(), 3);
}

// Things pass through an invincible cat: its run is kept apart with its replay, which carries
// the assist, so the replay plays the same even where the player has no assist on.
TEST(Assists, AnInvincibleCourseIsKeptApartAndItsReplayPlaysTheSame) {
    SimRequest request = Request(4400, StartCourse(0));
    request.files = {{"settings.txt", "assist-invincible on\n"}};
    const SimRun run = RunSim(request);
    const int goal = run.firstFrame("playState", 10);
    ASSERT_GT(goal, 0);
    const int time = run.frame(goal)["runTime"].integer();
    EXPECT_EQ(run.frame(goal + 10)["bestTime"][0].integer(), 599999);
    EXPECT_EQ(run.file("datasave.dat"), "");
    EXPECT_NE(run.file("assisted.txt").find("short " + std::to_string(time) + "\n"),
              std::string::npos);
    EXPECT_EQ(run.file("best-short.replay"), "");
    ASSERT_NE(run.file("best-short-assisted.replay"), "");

    SimRequest again;
    again.folder = run.folder;
    again.replay = "best-short-assisted.replay";
    again.frames = 5000;
    again.files = {{"settings.txt", "assist-invincible off\n"}};
    const SimRun replayed = RunSim(again);
    const int replayedGoal = replayed.firstFrame("playState", 10);
    ASSERT_GT(replayedGoal, 0);
    EXPECT_EQ(replayed.frame(replayedGoal)["runTime"].integer(), time);
}
