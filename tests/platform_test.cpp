// The platform layer in its headless mode: sheets, drawing, blending, sounds, the log, files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "platform/log.h"
#include "platform/mp3_gapless.h"
#include "platform/system.h"
#include "shell/assets.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kGrid = std::string(POKOTAN_FIXTURES) + "/grid.png";

std::uint32_t CellColour(int i) { return 0xff000000u | (10u + 30u * i) << 16 | 100u << 8 | 200u; }
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kBlack = 0xff000000;

class PlatformTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ClearDrawScreen();
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    }
    static void Show() { ScreenFlip(); }
};

TEST_F(PlatformTest, SheetLoadsOneHandlePerCell) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    for (int i = 0; i < 8; ++i) {
        ClearDrawScreen();
        DrawGraphF(100, 50, handles[i], 1);
        Show();
        EXPECT_EQ(HeadlessPixel(100, 50), kWhite) << "marker of cell " << i;
        EXPECT_EQ(HeadlessPixel(103, 53), CellColour(i)) << "cell " << i;
        EXPECT_EQ(HeadlessPixel(103, 57), kBlack) << "transparent row of cell " << i;
        EXPECT_EQ(HeadlessPixel(108, 53), kBlack) << "nothing beyond the cell";
    }
}

TEST_F(PlatformTest, MirroredSheetKeepsTheOrderAndMirrorsEachCell) {
    int handles[8];
    ASSERT_EQ(LoadReverseDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    DrawGraphF(100, 50, handles[5], 1);
    Show();
    EXPECT_EQ(HeadlessPixel(107, 50), kWhite);  // the marker moved to the top-right
    EXPECT_EQ(HeadlessPixel(100, 50), CellColour(5));
}

TEST_F(PlatformTest, RotaGraphIsCentredAndScaled) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    DrawRotaGraphF(200, 100, 2.0, 0.0, handles[2], 1, 0);
    Show();
    EXPECT_EQ(HeadlessPixel(192, 92), kWhite);  // 16 x 16, top-left at (192, 92)
    EXPECT_EQ(HeadlessPixel(193, 93), kWhite);
    EXPECT_EQ(HeadlessPixel(207, 100), CellColour(2));
    EXPECT_EQ(HeadlessPixel(208, 100), kBlack);
}

TEST_F(PlatformTest, HalfTurnPutsTheMarkerBottomRight) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    DrawRotaGraphF(200, 100, 1.0, 3.14159265358979, handles[0], 1, 0);
    Show();
    EXPECT_EQ(HeadlessPixel(203, 103), kWhite);
    EXPECT_EQ(HeadlessPixel(197, 96), kBlack);  // the transparent row is now on top
}

TEST_F(PlatformTest, AlphaBlendsAndZeroDrawsNothing) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 0);
    DrawGraphF(10, 10, handles[1], 1);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawGraphF(30, 10, handles[1], 1);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 999);  // clamped to opaque
    DrawGraphF(50, 10, handles[1], 1);
    Show();
    EXPECT_EQ(HeadlessPixel(13, 13), kBlack);
    const std::uint32_t half = HeadlessPixel(33, 13);
    EXPECT_NEAR(static_cast<int>(half & 0xff), 100, 2);  // 200 at about half strength
    EXPECT_EQ(HeadlessPixel(53, 13), CellColour(1));
}

TEST_F(PlatformTest, SpriteDrawResetsTheBlendModeEvenAtAlphaZero) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    C_chara sprite;
    sprite.graph = handles[3];
    sprite.alpha = 0;
    sprite.x = 20;
    sprite.y = 20;
    sprite.draw();
    DrawGraphF(100, 100, handles[3], 1);
    Show();
    EXPECT_EQ(HeadlessPixel(20, 20), kBlack);
    EXPECT_EQ(HeadlessPixel(103, 103), CellColour(3));
}

TEST_F(PlatformTest, InvalidHandlesDrawNothing) {
    for (const int handle : {0, -1, 1 << 20}) {
        EXPECT_EQ(DrawGraphF(0, 0, handle, 1), -1);
        EXPECT_EQ(DrawRotaGraphF(50, 50, 1.0, 0.0, handle, 1, 0), -1);
    }
    Show();
    for (int x = 0; x < 100; x += 7) EXPECT_EQ(HeadlessPixel(x, x / 2), kBlack);
}

TEST_F(PlatformTest, FailedLoadGivesInvalidHandles) {
    int handles[4] = {1, 2, 3, 4};
    EXPECT_EQ(LoadDivGraph("no-such-file.png", 4, 2, 2, 8, 8, handles), -1);
    for (const int handle : handles) EXPECT_EQ(handle, -1);
    // A picture smaller than its grid is refused rather than cut short.
    EXPECT_EQ(LoadDivGraph(kGrid.c_str(), 4, 2, 2, 32, 32, handles), -1);
}

// A PNG whose header is sound but whose pixels are not: its sheet loads (the pixels are decoded
// in the background), and its first draw says so once and draws nothing.
TEST_F(PlatformTest, PictureThatCannotBeDecodedIsReportedAtItsFirstDraw) {
    std::ifstream source(kGrid, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(source)), {});
    const fs::path broken = GameFolder() / "broken.png";
    std::ofstream(broken, std::ios::binary) << png.substr(0, 40);
    int handles[8];
    ASSERT_EQ(LoadDivGraph(broken.c_str(), 8, 4, 2, 8, 8, handles), 0);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(DrawGraphF(200, 200, handles[0], 1), -1);
    EXPECT_EQ(DrawGraphF(220, 200, handles[5], 1), -1);
    Show();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("broken.png"), std::string::npos);
    EXPECT_EQ(HeadlessPixel(203, 203), kBlack);
    clsDx();
}

TEST_F(PlatformTest, FadeBoxDarkensEverythingBehindIt) {
    int handles[8];
    ASSERT_EQ(LoadDivGraph(kGrid.c_str(), 8, 4, 2, 8, 8, handles), 0);
    DrawGraphF(0, 0, handles[7], 1);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255);
    DrawBox(-1, -1, 513, 385, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    Show();
    EXPECT_EQ(HeadlessPixel(3, 3), kBlack);
    EXPECT_EQ(HeadlessPixel(511, 383), kBlack);
}

TEST_F(PlatformTest, LogIsDrawnOverTheFrameAndCopiedToListeners) {
    printfDx("read errer\n");
    Show();
    EXPECT_EQ(logs, std::vector<std::string>{"read errer\n"});
    bool lit = false;
    for (int y = 0; y < 16 && !lit; ++y) {
        for (int x = 0; x < 80 && !lit; ++x) lit = HeadlessPixel(x, y) == kWhite;
    }
    EXPECT_TRUE(lit);
}

// What a line of log text looks like on screen, as a string of lit pixels.
std::string Rendered(const char* text) {
    clsDx();
    ClearDrawScreen();
    printfDx("%s", text);
    ScreenFlip();
    std::string pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) pixels += HeadlessPixel(x, y) == kWhite ? '#' : '.';
    }
    return pixels;
}

TEST_F(PlatformTest, LogHasGlyphsForTheGamesJapaneseMessages) {
    const std::string unknown = Rendered("?");
    for (const char* character : {"フ", "ァ", "イ", "ル", "取", "得", "に", "失", "敗", "雷"}) {
        EXPECT_NE(Rendered(character), unknown) << character;
    }
    clsDx();
}

TEST_F(PlatformTest, SoundOverlapsItselfOnThreeBuffers) {
    ASSERT_GT(seJanp, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PlaySoundMem(seJanp, DX_PLAYTYPE_BACK, 1), 0);
    EXPECT_EQ(sounds.size(), 3u);
    // Not from the start: nothing happens while the buffer in turn still plays...
    PlaySoundMem(seJanp, DX_PLAYTYPE_BACK, 0);
    EXPECT_EQ(sounds.size(), 3u);
    // ...and once the sound is over it plays again.
    HeadlessAdvanceClock(2000);
    PlaySoundMem(seJanp, DX_PLAYTYPE_BACK, 0);
    EXPECT_EQ(sounds.size(), 4u);
}

TEST_F(PlatformTest, StoppedMusicGoesOnFromTheNextBuffer) {
    const int music = SoundFiles().back().handle[0];
    PlaySoundMem(music, DX_PLAYTYPE_LOOP, 1);
    HeadlessAdvanceClock(500);
    StopSoundMem(music);
    // The buffer in turn is free, so the stopped one continues there.
    EXPECT_EQ(PlaySoundMem(music, DX_PLAYTYPE_LOOP, 0), 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"piano", "piano"}));
    StopSoundMem(music);
}

TEST_F(PlatformTest, SoundCallsOnInvalidHandlesDoNothing) {
    EXPECT_EQ(PlaySoundMem(-1, DX_PLAYTYPE_BACK, 1), -1);
    EXPECT_EQ(ChangeVolumeSoundMem(200, 0), -1);
    EXPECT_EQ(StopSoundMem(12345), -1);
    EXPECT_EQ(LoadSoundMemBase("no-such-sound.wav", 3), -1);
    EXPECT_TRUE(sounds.empty());
}

// The rules-only mode, as the replay verifier runs the game: files are only looked for, nothing
// is drawn, and every handle is the one the headless mode gives, so a run plays the same on it.
class RulesOnlyTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const SheetFile& sheet : SheetFiles())
            headlessHandles.insert(headlessHandles.end(), sheet.handles,
                                   sheet.handles + sheet.cells);
        for (const SoundFile& sound : SoundFiles()) headlessHandles.push_back(*sound.handle);
        StartIn(SetRulesOnlyMode);
    }
    void TearDown() override {
        StartIn([] { SetHeadlessMode(true); });
        GameTest::TearDown();
    }
    static void StartIn(void (*mode)()) {
        DxLib_End();
        mode();
        ASSERT_EQ(DxLib_Init(), 0);
        LoadAssets();
    }
    std::vector<int> headlessHandles;
};

TEST_F(RulesOnlyTest, FilesAreOnlyLookedForAndNothingIsDrawn) {
    std::vector<int> handles;
    for (const SheetFile& sheet : SheetFiles())
        handles.insert(handles.end(), sheet.handles, sheet.handles + sheet.cells);
    for (const SoundFile& sound : SoundFiles()) handles.push_back(*sound.handle);
    EXPECT_EQ(handles, headlessHandles);

    const fs::path words = GameFolder() / "words.png";
    std::ofstream(words) << "neither a picture nor a sound";
    int cells[4];
    ASSERT_EQ(LoadDivGraph(words.c_str(), 4, 2, 2, 8, 8, cells), 0);
    EXPECT_EQ(LoadDivGraph("no-such-file.png", 4, 2, 2, 8, 8, cells), -1);
    ASSERT_EQ(LoadReverseDivGraph(words.c_str(), 4, 2, 2, 8, 8, cells), 0);
    EXPECT_EQ(DrawGraphF(10, 10, cells[1], 1), 0);
    EXPECT_EQ(DrawRotaGraphF(10, 10, 2.0, 1.0, cells[3], 1, 1), 0);
    EXPECT_EQ(DrawGraphF(10, 10, 0, 1), -1);  // a handle of nothing is still refused
    EXPECT_EQ(DrawBox(0, 0, 100, 100, GetColor(255, 255, 255), 1), 0);
    EXPECT_EQ(ClearDrawScreen(), 0);
    EXPECT_EQ(ScreenFlip(), 0);
    EXPECT_EQ(HeadlessPixel(50, 50), 0u);
    EXPECT_FALSE(HeadlessSavePng((GameFolder() / "frame.png").string()));

    const int sound = LoadSoundMemBase(words.c_str(), 2);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(LoadSoundMemBase("no-such-sound.wav", 2), -1);
    EXPECT_EQ(PlaySoundMem(sound, DX_PLAYTYPE_BACK, 1), 0);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST(Random, IsTheMersenneTwisterModuloTheRange) {
    SRand(42);
    std::mt19937 reference(42);
    for (const int max : {0, 1, 5, 99, 2147483647}) {
        const std::uint64_t expected = reference() % (static_cast<std::uint64_t>(max) + 1);
        EXPECT_EQ(GetRand(max), static_cast<int>(expected));
    }
}

TEST(Keys, NamesAndScanCodesMatch) {
    EXPECT_EQ(KeyCodeFromName("Z"), 44);
    EXPECT_EQ(KeyCodeFromName("up"), 200);
    EXPECT_EQ(KeyCodeFromName("ESCAPE"), 1);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), -1);
    for (const KeyName& key : KeyNames()) {
        EXPECT_EQ(KeyCodeFromName(key.name), key.code) << key.name;
        EXPECT_STREQ(KeyNameFromCode(key.code), key.name);
    }
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pokotan-files-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    fs::path folder;
};

TEST_F(FilesTest, ReadsEveryByteThenMinusOne) {
    std::ofstream(folder / "f", std::ios::binary) << std::string("a\xff\n", 3);
    const int file = FileRead_open((folder / "f").c_str(), 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(FileRead_getc(file), 'a');
    EXPECT_EQ(FileRead_getc(file), 0xff);
    EXPECT_EQ(FileRead_getc(file), '\n');
    EXPECT_EQ(FileRead_getc(file), -1);
    EXPECT_EQ(FileRead_close(file), 0);
    EXPECT_EQ(FileRead_getc(file), -1);  // closed
    EXPECT_EQ(FileRead_open((folder / "missing").c_str(), 0), 0);
}

// A small file reads whole up to its limit, and a longer one gives its first `limit` bytes and
// says it is too large, across the pieces the reader takes; a missing file gives nothing.
TEST_F(FilesTest, SmallFileReadsUpToItsLimitAndSaysWhenItIsLonger) {
    const struct {
        std::size_t size;
        std::size_t limit;
        bool tooLarge;
    } cases[] = {
        {0, 24, false},        {23, 24, false},         {24, 24, false},       {25, 24, true},
        {16384, 16384, false}, {16385, 16384, true},    {40000, 40000, false}, {40001, 40000, true},
        {100000, 40000, true}, {40000, 1 << 24, false},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        std::string bytes(c.size, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        std::ofstream(folder / "f", std::ios::binary) << bytes;
        bool tooLarge = !c.tooLarge;
        const auto read = ReadSmallFile((folder / "f").c_str(), c.limit, &tooLarge);
        ASSERT_TRUE(read) << c.size;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.size << " of " << c.limit;
        EXPECT_EQ(std::string(read->begin(), read->end()), bytes.substr(0, c.limit)) << c.size;
    }
    EXPECT_FALSE(ReadSmallFile((folder / "missing").c_str(), 24));
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFile) {
    const fs::path path = folder / "record";
    std::ofstream(path) << "old contents that are longer";
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), bytes));
    EXPECT_EQ(read(path), std::string("\x01\x02\x03", 3));
    EXPECT_FALSE(fs::exists(folder / "record.tmp"));
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheOldFileAndSaysWhy) {
    const fs::path path = folder / "record";
    std::ofstream(path) << "old";
    fs::create_directory(folder / "record.tmp");  // the temporary file cannot be made
    const std::uint8_t bytes[] = {1, 2, 3};
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(path.c_str(), bytes, &why));
    EXPECT_EQ(read(path), "old");
    EXPECT_NE(why.find((folder / "record.tmp").string()), std::string::npos) << why;
    EXPECT_NE(why.find("Is a directory"), std::string::npos) << why;
    EXPECT_FALSE(WriteFileAtomically((folder / "no-folder" / "x").c_str(), bytes, &why));
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

// A player who keeps the records elsewhere links them into the game's folder: a write goes where
// the links lead (each relative to its own folder) and every link stays a link.
TEST_F(FilesTest, AtomicWriteGoesThroughSymbolicLinks) {
    fs::create_directories(folder / "kept" / "deeper");
    std::ofstream(folder / "kept" / "deeper" / "records") << "old";
    fs::create_symlink("deeper/records", folder / "kept" / "link");   // relative, in kept/
    fs::create_symlink(folder / "kept" / "link", folder / "record");  // a link to a link
    fs::create_symlink("kept/new", folder / "dangling");              // its file not made yet
    const std::uint8_t bytes[] = {7, 8};
    ASSERT_TRUE(WriteFileAtomically((folder / "record").c_str(), bytes));
    ASSERT_TRUE(WriteFileAtomically((folder / "dangling").c_str(), bytes));
    EXPECT_TRUE(fs::is_symlink(folder / "record"));
    EXPECT_TRUE(fs::is_symlink(folder / "kept" / "link"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
    EXPECT_EQ(read(folder / "kept" / "deeper" / "records"), std::string("\x07\x08", 2));
    EXPECT_EQ(read(folder / "kept" / "new"), std::string("\x07\x08", 2));
    EXPECT_EQ(read(folder / "record"), std::string("\x07\x08", 2));
}

}  // namespace

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& name) {
    std::ifstream file(std::string(POKOTAN_FIXTURES) + "/sounds/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Made by lame from a 0.3 s tone (13230 samples at 44.1 kHz, 6615 at 22.05 kHz).
TEST(LameTag, ReadsTheSoundsLengthFromTheFirstFrame) {
    struct Case {
        const char* file;
        int rate, samplesPerFrame, frames, delay, padding;
    };
    const Case cases[] = {
        {"tone.mp3", 44100, 1152, 13, 576, 1170},
        {"tone_id3.mp3", 44100, 1152, 13, 576, 1170},  // behind an ID3v2 tag
        {"tone_22k.mp3", 22050, 576, 14, 576, 873},    // MPEG-2, a Xing tag
    };
    for (const Case& c : cases) {
        const auto tag = ReadLameTag(FileBytes(c.file));
        ASSERT_TRUE(tag) << c.file;
        EXPECT_EQ(tag->sampleRate, c.rate) << c.file;
        EXPECT_EQ(tag->samplesPerFrame, c.samplesPerFrame) << c.file;
        EXPECT_EQ(tag->frames, c.frames) << c.file;
        EXPECT_EQ(tag->encoderDelay, c.delay) << c.file;
        EXPECT_EQ(tag->encoderPadding, c.padding) << c.file;
    }
    EXPECT_EQ(ReadLameTag(FileBytes("tone.mp3"))->SoundSamples(), 13230);
    EXPECT_EQ(ReadLameTag(FileBytes("tone_22k.mp3"))->SoundSamples(), 6615);
}

TEST(LameTag, NothingWithoutOne) {
    const std::vector<std::uint8_t> tone = FileBytes("tone.mp3");
    const std::vector<std::uint8_t> cases[] = {
        FileBytes("tone_untagged.mp3"),
        {tone.begin(), tone.begin() + 60},  // cut inside the tag
        std::vector<std::uint8_t>(4096, 0),
        {},
    };
    for (const auto& head : cases) EXPECT_FALSE(ReadLameTag(head)) << head.size() << " bytes";
    std::ifstream wav(std::string(POKOTAN_DATA_DIR) + "/oto/se/janp.wav", std::ios::binary);
    const std::vector<std::uint8_t> wavHead{std::istreambuf_iterator<char>(wav), {}};
    EXPECT_FALSE(ReadLameTag(wavHead));
}

// The decoded lengths and the sound's place in them, as measured with SDL_mixer's own decoder
// (which ignores the tag) and with one that reads it.
TEST(LameTag, TrimsWhatADecoderLeftAroundTheSound) {
    struct Case {
        const char* file;
        std::int64_t decoded;
        SampleTrim trim;
    };
    const Case cases[] = {
        {"tone.mp3", 16128, {2257, 641}},     // the tag's frame, 529 + 576 delay, padding - 529
        {"tone_22k.mp3", 8640, {1681, 344}},  // the same in frames of 576
        {"tone.mp3", 13230, {0, 0}},          // a decoder that read the tag
        {"tone.mp3", 12000, {0, 0}},          // fewer than the sound: nothing to take
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GaplessTrim(c.decoded, *ReadLameTag(FileBytes(c.file))), c.trim)
            << c.file << " decoded to " << c.decoded;
    }
}

}  // namespace
