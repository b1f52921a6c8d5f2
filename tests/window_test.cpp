// The window mode's arithmetic (opening size, where the frame goes, flip pacing), the pause on
// losing the window's focus, the extra pad mappings read at start-up, and how the game program
// starts without a display or without its data.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/loop_mode.h"
#include "platform/window_math.h"
#include "shell/frame_loop.h"
#include "sim/input_script.h"
#include "support/sim_run.h"

namespace {

// --- Opening size ---------------------------------------------------------------------------

struct OpeningCase {
    const char* what;
    WindowSize usable;
    double pixelsPerPoint;
    WindowSize expected;
};

class OpeningSizeTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningSizeTest, OpensAtTheLargestWholeMultipleThatFits) {
    const OpeningCase& c = GetParam();
    const WindowSize size = OpeningWindowSize(c.usable, c.pixelsPerPoint);
    EXPECT_EQ(size.width, c.expected.width) << c.what;
    EXPECT_EQ(size.height, c.expected.height) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, OpeningSizeTest,
    ::testing::Values(
        OpeningCase{"1080p with a panel: twice", {1920, 1050}, 1.0, {1024, 768}},
        OpeningCase{
            "1080p whole screen: the height allows only twice", {1920, 1080}, 1.0, {1024, 768}},
        OpeningCase{"1440p: three times", {2560, 1410}, 1.0, {1536, 1152}},
        OpeningCase{"4K: five times, the height decides", {3840, 2130}, 1.0, {2560, 1920}},
        OpeningCase{"exactly the frame plus the borders", {576, 480}, 1.0, {512, 384}},
        OpeningCase{
            "a desktop smaller than the frame still gets it once", {300, 200}, 1.0, {512, 384}},
        OpeningCase{
            "high-DPI 2x: 1536 x 1152 pixels are 768 x 576 points", {1280, 700}, 2.0, {768, 576}},
        OpeningCase{
            "high-DPI 1.5x: points rounded up so no pixel is lost", {1280, 800}, 1.5, {683, 512}},
        OpeningCase{"a ratio below 1 counts as 1", {1920, 1050}, 0.5, {1024, 768}}));

// --- Where the frame goes -------------------------------------------------------------------

struct PlaceCase {
    const char* what;
    int outputWidth, outputHeight;
    FrameRect expected;
};

class PresentRectTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PresentRectTest, ScalesByWholeMultiplesCentredWithBars) {
    const PlaceCase& c = GetParam();
    const FrameRect place = PresentRect(c.outputWidth, c.outputHeight);
    EXPECT_EQ(place, c.expected) << c.what;
    EXPECT_GE(place.x, 0) << c.what;
    EXPECT_GE(place.y, 0) << c.what;
    EXPECT_LE(place.x + place.width, c.outputWidth) << c.what;
    EXPECT_LE(place.y + place.height, c.outputHeight) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PresentRectTest,
    ::testing::Values(
        PlaceCase{"the frame exactly", 512, 384, {0, 0, 512, 384}},
        PlaceCase{"twice exactly", 1024, 768, {0, 0, 1024, 768}},
        PlaceCase{"1080p full screen: twice, bars all round", 1920, 1080, {448, 156, 1024, 768}},
        PlaceCase{"4K full screen: five times", 3840, 2160, {640, 120, 2560, 1920}},
        PlaceCase{"one pixel short of three times stays twice", 1535, 1152, {255, 192, 1024, 768}},
        PlaceCase{"wide window: bars left and right", 2000, 800, {488, 16, 1024, 768}},
        PlaceCase{"smaller than the frame: shrunk to fit the width", 256, 384, {0, 96, 256, 192}},
        PlaceCase{
            "smaller than the frame: shrunk to fit the height", 512, 192, {128, 0, 256, 192}}));

// --- Pacing ---------------------------------------------------------------------------------

TEST(RetraceKeepsPace, OnlyWhenTheFlipsComeAtTheDisplaysPeriod) {
    const std::vector<double> sixtyHertz(60, 1000.0 / 60);
    std::vector<double> compositor(60, 21.6);  // reports 60 Hz, shows a frame every 21.6 ms
    std::vector<double> jittery = sixtyHertz;  // a few missed retraces among the right ones
    for (std::size_t i = 0; i < jittery.size(); i += 7) jittery[i] = 2 * 1000.0 / 60;
    const struct {
        const char* what;
        std::vector<double> intervals;
        int hz;
        bool keeps;
    } cases[] = {
        {"a real 60 Hz display", sixtyHertz, 60, true},
        {"a few missed retraces", jittery, 60, true},
        {"a compositor slower than it says", compositor, 60, false},
        {"flips with no wait at all", std::vector<double>(60, 1.0), 60, false},
        {"a 59 Hz display", std::vector<double>(60, 1000.0 / 59), 59, true},
        {"nothing seen", {}, 60, false},
        {"a display of unknown rate", sixtyHertz, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(RetraceKeepsPace(c.intervals, c.hz), c.keeps) << c.what;
}

TEST(InputLead, TheLongestRecentWorkWithAMarginWithinTheInterval) {
    const struct {
        const char* what;
        std::vector<double> work;
        double lead;
    } cases[] = {
        {"nothing measured yet", {}, 2.0},
        {"light frames still leave two milliseconds", {0.2, 0.4, 0.3}, 2.0},
        {"the longest frame counts", {1.0, 2.5, 1.2}, 3.75},
        {"never more than the whole interval", {30.0}, 16.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(InputLeadMs(c.work, 16), c.lead) << c.what;
}

TEST(VsyncPacesAt, OnlyDisplaysOfAboutSixtyHertz) {
    const struct {
        int hz;
        bool vsync;
    } cases[] = {{0, false},  {50, false}, {58, false},  {59, true},   {60, true},  {61, true},
                 {62, false}, {75, false}, {120, false}, {144, false}, {240, false}};
    for (const auto& c : cases) EXPECT_EQ(VsyncPacesAt(c.hz), c.vsync) << c.hz << " Hz";
}

// Runs frames on a clock with fractions of a millisecond, the way the window mode does: the
// frame's work, then the flip's wait, a sleep to the deadline that ends a little after it
// (later still when the system wakes the game late), then the frame loop's own millisecond wait.
constexpr double kWakeLate = 0.1;  // how late a sleep ends at the least

struct FrameCost {
    double work;
    double oversleep = 0;  // how much later than that the sleep ends
};

struct PacedFrames {
    std::vector<double> flipEnds;  // when each flip returns
    std::vector<double> slots;     // the deadline a flip met, or when a late one returned
    std::vector<bool> met;         // whether the flip waited for its deadline and met it
    std::vector<int> loopWaits;    // what the frame loop's millisecond pacing still wanted
};

PacedFrames RunPaced(const std::vector<FrameCost>& frames, double startMs) {
    PacedFrames out;
    double now = startMs;
    std::int64_t deadline = 0;
    int lastFrameTime = 0;
    for (const FrameCost& frame : frames) {
        now += frame.work;
        bool met = false;
        if (std::floor(now) < deadline) {
            now = static_cast<double>(deadline) + kWakeLate + frame.oversleep;
            met = std::floor(now) == deadline;
        }
        out.slots.push_back(met ? static_cast<double>(deadline) : now);
        deadline = NextFlipDeadline(deadline, static_cast<std::int64_t>(std::floor(now)), met,
                                    kFrameMilliseconds);
        out.met.push_back(met);
        out.flipEnds.push_back(now);
        const int wait = FrameWait(static_cast<int>(std::floor(now)), lastFrameTime);
        out.loopWaits.push_back(wait);
        now += wait;
        lastFrameTime = static_cast<int>(std::floor(now + 0.001));
    }
    return out;
}

std::vector<FrameCost> Steady(double work, int count = 30) {
    return std::vector<FrameCost>(static_cast<std::size_t>(count), FrameCost{work});
}

struct PacingCase {
    const char* what;
    std::vector<FrameCost> frames;
};

class FlipPacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FlipPacingTest, FramesAreSixteenMillisecondsAndNeverShorter) {
    const PacingCase& c = GetParam();
    for (const double start : {1000.0, 1000.5, 1000.999}) {
        const PacedFrames paced = RunPaced(c.frames, start);
        for (std::size_t i = 1; i < paced.flipEnds.size(); ++i) {
            SCOPED_TRACE(std::string(c.what) + ", frame " + std::to_string(i) + ", start " +
                         std::to_string(start));
            // Never sooner than a full frame after the previous one's deadline.
            EXPECT_GE(paced.flipEnds[i] - paced.slots[i - 1], kFrameMilliseconds - 1e-9);
            // Frames that are ready in time keep deadlines exactly 16 ms apart, and each is
            // shown within its deadline's millisecond.
            if (paced.met[i] && paced.met[i - 1]) {
                EXPECT_NEAR(paced.slots[i] - paced.slots[i - 1], kFrameMilliseconds, 1e-9);
            }
            if (paced.met[i]) {
                EXPECT_LT(paced.flipEnds[i] - paced.slots[i], 1.0);
            }
            // After a late one, a frame in time waits at most the rest of a millisecond more.
            if (paced.met[i] && !paced.met[i - 1]) {
                EXPECT_LE(paced.flipEnds[i] - paced.flipEnds[i - 1], kFrameMilliseconds + 2);
            }
            // The flip has filled the frame: the loop's own wait never adds to it.
            EXPECT_EQ(paced.loopWaits[i], 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Work, FlipPacingTest,
    ::testing::Values(
        PacingCase{"light frames", Steady(2.3)},
        PacingCase{"frames that nearly fill the time", Steady(13.9)},
        PacingCase{"uneven frames",
                   {{1.1}, {9.7}, {0.2}, {13.5}, {4.4}, {0.9}, {13.8}, {2.0}, {7.7}, {3.3}}},
        PacingCase{"a late frame among light ones", {{2.0}, {2.0}, {2.0}, {23.6}, {2.0}, {2.0}}},
        PacingCase{"late frames in a row", {{2.0}, {2.0}, {17.2}, {30.9}, {16.5}, {2.0}, {2.0}}},
        PacingCase{"exactly sixteen milliseconds of work", {{2.0}, {16.0}, {16.0}, {2.0}, {2.0}}},
        PacingCase{"sleeps that wake late within the deadline's millisecond",
                   {{3.0, 0.5}, {3.0, 0.85}, {3.0, 0.2}, {3.0, 0.0}, {3.0, 0.89}}},
        PacingCase{"sleeps that wake past the deadline's millisecond",
                   {{3.0}, {3.0, 1.5}, {3.0}, {3.0, 6.0}, {3.0}, {3.0, 0.91}, {3.0}}}));

TEST(FlipPacing, LightFramesMeetEveryDeadline) {
    const PacedFrames paced = RunPaced(Steady(3.0, 20), 500.25);
    for (std::size_t i = 1; i < paced.met.size(); ++i) EXPECT_TRUE(paced.met[i]) << i;
}

// Frames that begin `frameMs` apart (a display that shows one at that pace, each frame starting
// right after the last was shown, and unseen ones at once): the game time the steps make of the
// real time, and the most steps in a row unseen.
struct CatchUp {
    double gameToReal;
    int mostUnseenInARow;
};

CatchUp RunSteps(double frameMs, double seconds, double stallMs = 0) {
    StepCatchUp clock;
    double now = 1000;
    std::int64_t steps = 0;
    int inARow = 0, most = 0;
    while (now < 1000 + seconds * 1000) {
        const bool unseen = StepUnseen(clock, now, kFrameMilliseconds);
        ++steps;
        inARow = unseen ? inARow + 1 : 0;
        most = std::max(most, inARow);
        now += unseen ? 0.2 : frameMs;
        if (steps == 100) now += stallMs;  // a moment the whole machine stood still
    }
    return {static_cast<double>(steps) * kFrameMilliseconds / (now - 1000), most};
}

TEST(StepCatchUp, TheGameKeepsItsSpeedWhateverTheDisplaysPace) {
    const struct {
        const char* what;
        double frameMs;
        double gameToReal;  // within 1 %
        int mostUnseen;
    } cases[] = {
        {"frames on time", 16.0, 1.0, 0},
        {"a compositor showing a frame every 20 ms", 20.0, 1.0, 1},
        {"weston under load, 23 ms (43 frames a second)", 23.3, 1.0, 1},
        {"47 ms a frame", 47.0, 1.0, 2},
        {"90 ms a frame", 90.0, 1.0, 5},
        {"a display far too slow: 150 ms a frame, a few steps shown in one at most", 150.0,
         (kMostUnseenSteps + 1) * 16.0 / 150.0, kMostUnseenSteps},
    };
    for (const auto& c : cases) {
        const CatchUp run = RunSteps(c.frameMs, 20);
        EXPECT_NEAR(run.gameToReal, c.gameToReal, 0.01) << c.what;
        EXPECT_EQ(run.mostUnseenInARow, c.mostUnseen) << c.what;
    }
}

TEST(StepCatchUp, AStallIsLetGoRatherThanRacedThrough) {
    const CatchUp run = RunSteps(16.0, 10, 2000);
    EXPECT_EQ(run.mostUnseenInARow, kMostUnseenSteps);
    EXPECT_NEAR(run.gameToReal, 8.0 / 10.0, 0.02);  // the two stalled seconds are not made up
}

// --- Focus ----------------------------------------------------------------------------------

TEST(InputScriptFocus, ParsesFocusLinesAndRejectsExtraWords) {
    std::string error;
    auto script = InputScript::Parse("3 focus-lost\n5 focus-gained\n", error);
    ASSERT_TRUE(script) << error;
    const std::vector<bool> expected = {true, true, false, false, true, true};
    for (int frame = 1; frame <= 6; ++frame) {
        EXPECT_EQ(script->next(frame).focused, expected[static_cast<std::size_t>(frame - 1)])
            << "frame " << frame;
    }
    for (const char* bad :
         {"3 focus-lost Z\n", "3 focus\n", "focus-lost\n", "3 focus-gained 1\n"}) {
        EXPECT_FALSE(InputScript::Parse(bad, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

// Title, endless mode: the countdown ends and the run starts at frame kRunStart.
constexpr const char* kToEndlessRun = "10 tap Z\n20 tap DOWN\n30 tap Z\n";

std::vector<std::string> TraceLines(const SimRun& run) {
    std::vector<std::string> lines;
    std::istringstream text(run.file("trace.jsonl"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

int FirstRunningFrame(const SimRun& run) {
    for (const Json& frame : run.frames) {
        if (frame["playState"].integer() == 0 && run.object(frame["frame"].integer(), "zenta")) {
            return frame["frame"].integer();
        }
    }
    return 0;
}

SimRun Play(const std::string& input, int frames) {
    SimRequest request;
    request.frames = frames;
    request.input = input;
    request.extraArguments = {"--no-draw"};
    SimRun run = RunSim(request);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(static_cast<int>(run.frames.size()), frames) << run.errors;
    return run;
}

class FocusPauseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        runStart = FirstRunningFrame(Play(kToEndlessRun, 260));
        ASSERT_GT(runStart, 0) << "the endless run never started";
    }
    static int runStart;
};
int FocusPauseTest::runStart = 0;

// Losing the focus has the very effect of the pause button: the same frames follow, sound
// for sound and object for object (the pause menu, the stopped run and music).
TEST_F(FocusPauseTest, LosingTheFocusInARunIsThePauseButton) {
    const int at = runStart + 40;
    const std::string input = kToEndlessRun;
    const SimRun byButton = Play(input + std::to_string(at) + " tap C\n", at + 120);
    const SimRun byFocus = Play(input + std::to_string(at) + " focus-lost\n", at + 120);
    EXPECT_EQ(byFocus.frame(at - 1)["playState"].integer(), 0);
    EXPECT_EQ(byFocus.frame(at)["playState"].integer(), 1);
    EXPECT_EQ(byButton.frame(at)["playState"].integer(), 1);
    EXPECT_EQ(TraceLines(byFocus), TraceLines(byButton));
    // It does not resume by itself: still paused two seconds later.
    EXPECT_EQ(byFocus.frame(at + 120)["playState"].integer(), 1);
}

TEST_F(FocusPauseTest, GettingTheFocusBackLeavesThePauseMenuToThePlayer) {
    const int at = runStart + 10;
    const std::string pausedThenBack = std::string(kToEndlessRun) + std::to_string(at) +
                                       " focus-lost\n" + std::to_string(at + 30) +
                                       " focus-gained\n";
    const SimRun waiting = Play(pausedThenBack, at + 90);
    EXPECT_EQ(waiting.frame(at + 90)["playState"].integer(), 1);
    // Resume is the pause menu's first item: the run goes on and stays going.
    const SimRun resumed = Play(pausedThenBack + std::to_string(at + 60) + " tap Z\n", at + 120);
    const int resumedAt = resumed.firstFrame("playState", 0, at + 60);
    ASSERT_GT(resumedAt, 0);
    for (int frame = resumedAt; frame <= at + 120; ++frame) {
        EXPECT_EQ(resumed.frame(frame)["playState"].integer(), 0) << "frame " << frame;
    }
}

TEST_F(FocusPauseTest, AWindowLeftDuringTheCountdownPausesWhenTheRunStarts) {
    const std::string input = kToEndlessRun;
    const SimRun byFocus =
        Play(input + std::to_string(runStart - 50) + " focus-lost\n", runStart + 30);
    const SimRun byButton = Play(input + std::to_string(runStart) + " tap C\n", runStart + 30);
    EXPECT_EQ(byFocus.frame(runStart - 1)["playState"].integer(), 3);
    EXPECT_EQ(byFocus.frame(runStart)["playState"].integer(), 1);
    const auto focusLines = TraceLines(byFocus);
    const auto buttonLines = TraceLines(byButton);
    EXPECT_EQ(std::vector(focusLines.begin() + runStart - 1, focusLines.end()),
              std::vector(buttonLines.begin() + runStart - 1, buttonLines.end()));
}

TEST_F(FocusPauseTest, OutsideARunNothingChanges) {
    // Lost on the title, in the menu and through the fade into the stage, and back before
    // the run starts.
    const std::string input = std::string("5 focus-lost\n15 focus-gained\n25 focus-lost\n") +
                              kToEndlessRun + "60 focus-gained\n";
    const SimRun away = Play(input, runStart + 20);
    const SimRun here = Play(kToEndlessRun, runStart + 20);
    EXPECT_EQ(TraceLines(away), TraceLines(here));
}

// --- Extra pad mappings ---------------------------------------------------------------------

TEST(PadMappings, ReadFromTheGameFolderAndReportedWhenUseless) {
    const std::string newPad =
        "03000000aaaa0000bbbb000001000000,Pokotan Test Pad,a:b0,b:b1,x:b2,y:b3,start:b7,"
        "leftx:a0,lefty:a1,platform:Linux,\n";
    const std::string windowsOnly =
        "03000000aaaa0000bbbb000002000000,Other Pad,a:b0,b:b1,platform:Windows,\n";
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        const char* message;  // nullptr: none
    } cases[] = {
        {"no file: nothing to say", {}, nullptr},
        {"a new pad for this system", {{"gamecontrollerdb.txt", "# pads\n" + newPad}}, nullptr},
        {"only other systems' pads",
         {{"gamecontrollerdb.txt", windowsOnly}},
         "gamecontrollerdb.txt adds no pad for Linux"},
        {"not mappings at all",
         {{"gamecontrollerdb.txt", "these are not pads\n"}},
         "gamecontrollerdb.txt adds no pad for Linux"},
        {"cannot be read", {{"gamecontrollerdb.txt/x", ""}}, "gamecontrollerdb.txt is not used"},
    };
    for (const auto& c : cases) {
        SimRequest request;
        request.frames = 2;
        request.files = c.files;
        request.extraArguments = {"--no-draw"};
        const SimRun run = RunSim(request);
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.errors;
        std::string log;
        for (const Json& text : run.frame(1)["log"].array()) log += text.string();
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
        } else {
            EXPECT_EQ(log.find("gamecontrollerdb"), std::string::npos) << c.what << ": " << log;
        }
    }
}

// --- Starting the program ------------------------------------------------------------------

struct Started {
    int exitCode;
    std::string errors;
};

// The game program, started in `folder` with the given environment changes; it is stopped after
// ten seconds (exit code 124) if it keeps running.
Started StartGame(const std::filesystem::path& folder, const std::string& environment) {
    const std::filesystem::path errors = folder / "errors.txt";
    const std::string command = "cd '" + folder.string() + "' && env " + environment +
                                " timeout 10 '" POKOTAN_GAME "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream file(errors);
    return {WEXITSTATUS(status), std::string((std::istreambuf_iterator<char>(file)), {})};
}

// Without a runtime folder, Wayland's library, which SDL tries for a display, has a line of its
// own to say: it comes with the game's prefix like every other line.
TEST(ProgramStart, WithoutADisplayItSaysSoAndEnds) {
    const std::filesystem::path folder = MakeGameFolder();
    std::filesystem::create_directory(folder / "runtime");
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    const struct {
        const char* what;
        std::string environment;
    } cases[] = {
        {"a runtime folder", noDisplay + "SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" +
                                 (folder / "runtime").string() + "'"},
        {"none", noDisplay + "-u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy"},
    };
    for (const auto& c : cases) {
        const Started started = StartGame(folder, c.environment);
        EXPECT_NE(started.exitCode, 0) << c.what;
        EXPECT_NE(started.exitCode, 124) << c.what << ": it ran on without a display";
        EXPECT_NE(started.errors.find(
                      "no display found: DISPLAY is not set and WAYLAND_DISPLAY is not set"),
                  std::string::npos)
            << c.what << ": " << started.errors;
        std::istringstream lines(started.errors);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("pokotan: ", 0), 0u) << c.what << ": " << line;
    }
    std::filesystem::remove_all(folder);
}

TEST(ProgramStart, WithoutItsDataItSaysWhereItLookedAndEnds) {
    const auto folder = std::filesystem::temp_directory_path() / "pokotan-empty-folder";
    std::filesystem::create_directories(folder);
    const Started started = StartGame(folder, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(started.exitCode, 1);
    EXPECT_NE(started.errors.find("no game data in " + folder.string()), std::string::npos)
        << started.errors;
    std::filesystem::remove_all(folder);
}

}  // namespace
