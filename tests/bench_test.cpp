// The benchmarks' busy run, the recording of drawing calls, and the plain SDL2 reference that
// repaints them: the frame comparison is only fair if the reference paints the very same
// picture and every pass of the run shows the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "busy_scene.h"
#include "common/run_state.h"
#include "draw_list_file.h"
#include "plain/plain_draw.h"
#include "platform/draw_record.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "shell/assets.h"
#include "support/game_fixture.h"
#include "world/objlist.h"

namespace {

// Every comparison walks this frame size, so both the headless frame and the plain canvas are read
// at each x below 512 and each y below 384.
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// The first pixel where our headless frame and the plain picture differ, or "" if none.
std::string FirstDifference(const PlainCanvas& plain) {
    // Rows are scanned top to bottom and left to right within a row, so the reported pixel is the
    // topmost differing one, leftmost in its row; returning at once keeps a failure to one line.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t ours = HeadlessPixel(x, y);
            const std::uint32_t theirs = plain.pixel(x, y);
            if (ours == theirs) continue;
            // 96 bytes holds the longest possible text: coordinates below 512 and 384, and two
            // values printed as eight hex digits each.
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): ours %08x, plain %08x", x, y, ours,
                          theirs);
            return text;
        }
    }
    // The tests compare the result with "", so a match passes silently and a mismatch puts the
    // location and both colours into the failure output.
    return "";
}

// Every busy frame of one pass, as the calls it made.
std::vector<std::vector<DrawCall>> RecordPass(BusyScene& scene) {
    // There is one inner vector per frame, appended before the frame so the recorder starts from
    // an empty list.
    std::vector<std::vector<DrawCall>> frames;
    // Restarting first makes every pass begin at the same point, which lets two passes be compared
    // call for call.
    scene.restart();
    while (!scene.usedUp()) {
        frames.emplace_back();
        // Recording is on only around scene.frame(); it is switched off with nullptr before the
        // next emplace_back, because growing frames may move the inner vector the recorder was
        // handed.
        RecordDraws(&frames.back());
        scene.frame();
        RecordDraws(nullptr);
    }
    return frames;
}

using BusySceneTest = GameTest;

// After each frame of one full pass, the game must still be running, each named object must exist
// exactly once and "mono" at least twice; ASSERT stops at the first frame that breaks this.
TEST_F(BusySceneTest, EveryBusyFrameHasTheWholeCastRunning) {
    BusyScene scene;
    scene.restart();
    int frame = 0;
    while (!scene.usedUp()) {
        scene.frame();
        ++frame;
        ASSERT_EQ(playState, kPlayRunning) << "busy frame " << frame;
        for (const char* name : {"haikei", "map", "backimg", "zenta", "you", "monoMan", "score"}) {
            ASSERT_EQ(Count(name), 1) << name << " in busy frame " << frame;
        }
        ASSERT_GE(Count("mono"), 2) << "things in busy frame " << frame;
    }
    // Checked after the loop, so a scene whose usedUp turns true early or late fails here even
    // when every frame looked right.
    EXPECT_EQ(frame, BusyScene::kBusyFrames);
}

// Both passes come from the same scene object, so any state that restart() fails to reset makes
// the two frame lists differ.
TEST_F(BusySceneTest, EveryPassShowsTheSameFrames) {
    BusyScene scene;
    const auto first = RecordPass(scene);
    const auto second = RecordPass(scene);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(BusyScene::kBusyFrames));
    EXPECT_EQ(first, second);
    // Equal passes prove little if every frame is the same picture, so the first and last frames
    // must differ.
    EXPECT_NE(first.front(), first.back()) << "the run moves between its first and last frame";
}

// Each busy frame is recorded while the headless renderer draws it, then repainted by PlainCanvas
// from the calls alone; the two pictures must match at every pixel.
TEST_F(BusySceneTest, PlainSdlPaintsEveryBusyFramePixelForPixel) {
    PlainCanvas plain(DrawnSheets());
    ASSERT_TRUE(plain.ok());
    BusyScene scene;
    scene.restart();
    for (int frame = 1; !scene.usedUp(); ++frame) {
        std::vector<DrawCall> calls;
        RecordDraws(&calls);
        scene.frame();
        RecordDraws(nullptr);
        // More than 50 calls means the frame drew a full scene, so a frame that recorded almost
        // nothing cannot pass by accident.
        ASSERT_GT(calls.size(), 50u) << "backgrounds, tiles, characters and digits";
        plain.paint(calls);
        // Frames are counted from 1 to match the numbering of the other busy-frame tests.
        ASSERT_EQ(FirstDifference(plain), "") << "busy frame " << frame;
    }
}

// Calls the busy run does not make: copies without blending, turned, mirrored and scaled
// pictures, see-through boxes and outlines.
struct DrawCase {
    // The label shows in failure messages and, through the name generator below, becomes the
    // test's name.
    const char* what;
    // A captureless lambda converts to this plain function pointer; it makes the case's own
    // drawing calls.
    void (*draw)();
};
// Without this, gtest would print the case as raw bytes; with it, the label is printed.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.what; }

class RecordedCallTest : public GameTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(RecordedCallTest, PlainSdlPaintsTheSamePixels) {
    PlainCanvas plain(DrawnSheets());
    ASSERT_TRUE(plain.ok());
    std::vector<DrawCall> calls;
    RecordDraws(&calls);
    ClearDrawScreen();
    DrawRotaGraphF(256, 192, 1.0, 0.0, bigHandles[0], 1, 0);  // something to blend over
    GetParam().draw();
    // The frame is flipped before HeadlessPixel reads it, as the platform tests also do before
    // reading pixels.
    ScreenFlip();
    RecordDraws(nullptr);
    // Three recorded calls is the floor, which catches a case whose drawing never reached the
    // recorder.
    ASSERT_GE(calls.size(), 3u);
    plain.paint(calls);
    EXPECT_EQ(FirstDifference(plain), "") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RecordedCallTest,
    ::testing::Values(
        DrawCase{"copied without blending", [] { DrawGraphF(10.5f, 20.25f, charaHandles[2], 0); }},
        DrawCase{"half see-through",
                 [] {
                     // Blending is set back to none after the draw, so the alpha mode cannot leak
                     // into later calls or cases.
                     SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
                     DrawGraphF(100, 100, enemyHandles[0], 1);
                     SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
                 }},
        DrawCase{"turned and doubled",
                 [] { DrawRotaGraphF(200, 150, 2.0, 0.7, charaHandles[7], 1, 0); }},
        DrawCase{"mirrored", [] { DrawRotaGraphF(300, 200, 1.0, 0.0, charaHandlesRev[3], 1, 1); }},
        DrawCase{"a fade's see-through box",
                 [] {
                     SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100);
                     // The box overshoots the 512 by 384 screen by one pixel on each side, so both
                     // painters must clip the same way at every edge.
                     DrawBox(-1, -1, 513, 385, GetColor(0, 0, 0), 1);
                     SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
                 }},
        DrawCase{"an outline", [] { DrawBox(40, 50, 140, 90, GetColor(255, 200, 0), 0); }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'; "a fade's see-through box" becomes a_fade_s_see_through_box.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// Three DrawGraphF calls are made: one while headless drawing is off, one while on, and one after
// recording stops; only the middle one may reach the list, and ClearDrawScreen with drawing off
// must not either.
TEST_F(BusySceneTest, DrawingOffRecordsNothing) {
    std::vector<DrawCall> calls;
    RecordDraws(&calls);
    HeadlessSetDrawing(false);
    ClearDrawScreen();
    DrawGraphF(0, 0, charaHandles[0], 1);
    HeadlessSetDrawing(true);
    DrawGraphF(0, 0, charaHandles[0], 1);
    RecordDraws(nullptr);
    DrawGraphF(0, 0, charaHandles[0], 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DrawCall::Kind::Picture);
}

// Round-trips a recorded pass through the text file, resized to five frames. Frame 1 gets an extra
// box with negative, fractional and many-digit values, so any precision lost in writing makes the
// read-back list differ.
TEST_F(BusySceneTest, DrawListFileReadsBackTheSameCalls) {
    BusyScene scene;
    DrawList list{DrawnSheets(), RecordPass(scene)};
    list.frames.resize(5);
    list.frames[1].push_back(DrawCall{DrawCall::Kind::Box, -1, 0, 0, 0, 0, -1.5f, 2.25f, 100, 7,
                                      33.333333333333, true, true, 17, 0xabcdefu});
    // The file is written inside the fixture's game folder.
    const std::string path = (GameFolder() / "frames.txt").string();
    ASSERT_TRUE(WriteDrawList(path, list));
    std::string error;
    const auto read = ReadDrawList(path, error);
    // The result tests false on failure, and error then holds the reason, printed with the
    // failure.
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, list);
}

struct BadFileCase {
    const char* what;
    const char* text;
    const char* error;  // the part of the message that matters
};
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.what; }

class DrawListFileErrorTest : public GameTest, public ::testing::WithParamInterface<BadFileCase> {};

// Writes the case's text as the whole file, expects reading to fail, and checks that the message
// holds the part given, which names the file and the 1-based line; in every case here the bad line
// is the second.
TEST_P(DrawListFileErrorTest, SaysWhichLine) {
    const std::string path = (GameFolder() / "bad.txt").string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(GetParam().text, file);
    std::fclose(file);
    std::string error;
    EXPECT_FALSE(ReadDrawList(path, error)) << GetParam().what;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Each case breaks one rule, as its label says: a call before any "frame" line, an unknown kind,
// an alpha of 256, a call with too few fields, or a word the reader does not know ('frames' is not
// 'frame').
INSTANTIATE_TEST_SUITE_P(
    Files, DrawListFileErrorTest,
    ::testing::Values(
        BadFileCase{"a call before any frame",
                    "sheet 0 a.png\ncall 0 -1 0 0 0 0 0 0 0 0 0 0 0 255 0\n",
                    "bad.txt:2: unexpected 'call'"},
        BadFileCase{"an unknown kind of call", "frame\ncall 9 -1 0 0 0 0 0 0 0 0 0 0 0 255 0\n",
                    "bad.txt:2: not a drawing call"},
        BadFileCase{"an alpha beyond 255", "frame\ncall 1 0 0 0 0 0 0 0 0 0 0 0 0 256 0\n",
                    "bad.txt:2: not a drawing call"},
        BadFileCase{"a call cut short", "frame\ncall 1 0 0 0\n", "bad.txt:2: not a drawing call"},
        BadFileCase{"an unknown word", "frame\nframes\n", "bad.txt:2: unexpected 'frames'"}));

// A missing file gives this exact message with the path as given; nothing is written, so no
// fixture is needed.
TEST(DrawListFile, AMissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(ReadDrawList("/nonexistent/frames.txt", error));
    EXPECT_EQ(error, "cannot read /nonexistent/frames.txt");
}

}  // namespace
