// The best runs' replay files: their coding, what a damaged or foreign file gives, and which run
// a mode keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/assisted_records.h"
#include "records/byte_coding.h"
#include "records/replay.h"

namespace fs = std::filesystem;

namespace {

TEST(ByteCoding, ColumnsGiveBackTheirValuesAndRefuseWhatDoesNotAddUp) {
    const struct {
        const char* what;
        std::vector<std::int64_t> values;
        int order;
    } cases[] = {
        {"nothing", {}, 0},
        {"a held value", std::vector<std::int64_t>(500, 7), 0},
        {"a steady count", {3, 6, 9, 12, 15, 18}, 1},
        {"a fall under gravity", {100, 99, 97, 94, 90, 85, 79}, 2},
        {"the ends of the 32-bit range", {2147483647, -2147483648LL, 0, 2147483647, -1}, 2},
        {"noise", {5, -3, 8, 8, 8, -1, 0, 1000000}, 1},
    };
    for (const auto& c : cases) {
        ByteWriter out;
        WriteColumn(out, c.values, c.order);
        out.u8(0xAB);  // what follows the column stays where it is
        ByteReader in(out.bytes());
        const auto back = ReadColumn(in, c.values.size(), c.order);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(*back, c.values) << c.what;
        EXPECT_EQ(in.u8(), 0xAB) << c.what;
    }
    const auto read = [](std::vector<std::uint8_t> bytes, std::size_t count, int order) {
        ByteReader in(bytes);
        return ReadColumn(in, count, order);
    };
    EXPECT_FALSE(read({0x02, 0x05}, 3, 0)) << "a run longer than the column";
    EXPECT_FALSE(read({0x02, 0x00, 0x02, 0x03}, 3, 0)) << "an empty run";
    EXPECT_FALSE(read({0x02, 0x02}, 3, 0)) << "the bytes end before the column";
    EXPECT_FALSE(read({0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x02, 0x03}, 4, 1))
        << "a sum beyond the 32-bit range";
    EXPECT_FALSE(read(std::vector<std::uint8_t>(11, 0xFF), 1, 0)) << "a varint of eleven bytes";
}

TEST(ByteCoding, Crc32IsZlibs) {
    const std::string text = "123456789";
    EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              0xCBF43926u);
}

Replay SomeRun(int gameMode, int result) {
    Replay replay;
    replay.gameVersion = "1.0.0";
    replay.gameMode = gameMode;
    replay.result = result;
    replay.startFrame = 113;
    replay.random = {3141592653u, 98765};
    replay.records.bestTime[1] = 84384;
    replay.buttons = DefaultButtonMap();
    replay.counters.buttonKeys[4] = 40;
    replay.counters.slots[7] = 40;
    for (int frame = 0; frame < 3000; ++frame) {
        FrameInput input;
        input.buttonKeys = frame % 97 < 3 ? 0x04 : 0;
        input.slots = frame % 300 < 20 ? 0x0001 : 0;
        input.focused = frame < 2000 || frame > 2100;
        replay.inputs.push_back(input);
        const int air = frame % 120 < 40 ? (frame % 120) * (40 - frame % 120) / 4 : 0;
        replay.track.push_back({frame * 53 + frame / 7, 284 - air,
                                static_cast<std::uint8_t>(air ? 5 : 2 + frame / 5 % 3)});
    }
    return replay;
}

// The file with its checksum made again over its changed bytes.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> bytes) {
    bytes.erase(bytes.end() - 4, bytes.end());
    const std::uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return bytes;
}

TEST(ReplayFile, ARunReadsBackWhole) {
    const Replay run = SomeRun(1, 84384);
    const auto bytes = EncodeReplay(run);
    const ReplayRead read = DecodeReplay(bytes);
    ASSERT_TRUE(read.replay) << read.problem;
    EXPECT_TRUE(*read.replay == run);
    EXPECT_EQ(read.replay->inputs, run.inputs);
    EXPECT_EQ(read.replay->track, run.track);
    EXPECT_EQ(read.replay->random, run.random);
}

// A run carries the assists it was played with; a file of the format before them is a plain run.
TEST(ReplayFile, AssistsReadBackAndTheFirstFormatIsAPlainRun) {
    Replay assisted = SomeRun(0, 61000);
    assisted.assists = {70, true, false};
    const ReplayRead read = DecodeReplay(EncodeReplay(assisted));
    ASSERT_TRUE(read.replay) << read.problem;
    EXPECT_EQ(read.replay->assists, assisted.assists);

    auto first = EncodeReplay(assisted);
    constexpr std::size_t kFormat = 4, kAssists = 11;  // after "PKRP" and "1.0.0" with its length
    first[kFormat] = kPlainReplayFormat;
    first.erase(first.begin() + kAssists, first.begin() + kAssists + 2);
    const ReplayRead plain = DecodeReplay(Resealed(first));
    ASSERT_TRUE(plain.replay) << plain.problem;
    EXPECT_EQ(plain.replay->assists, Assists{});
    EXPECT_EQ(plain.replay->inputs, assisted.inputs);
    EXPECT_EQ(plain.replay->result, 61000);
}

// Every damage gives a reason and no replay: the checksum catches a changed byte, and a header
// whose values no run can have is refused even when its checksum is right.
TEST(ReplayFile, DamagedOrForeignFilesAreRefusedWithTheReason) {
    const auto good = EncodeReplay(SomeRun(1, 84384));
    const auto resealed = Resealed;
    const auto with = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Where the header's fields stand after "PKRP", the format, "1.0.0" with its length and the
    // assists' two bytes.
    constexpr std::size_t kSpeed = 11, kFlags = 12;
    constexpr std::size_t kMode = 13, kResult = 14, kDraws = 26, kButtons = 54, kFrames = 214;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"nothing", {}, "too short"},
        {"cut short", {good.begin(), good.begin() + 40}, "ends too early"},
        {"cut at the end", {good.begin(), good.end() - 9}, "damaged"},
        {"a byte changed", with(good.size() / 2, good[good.size() / 2] ^ 0x10), "damaged"},
        {"another file", {'P', 'N', 'G', '!', 1, 2, 3, 4, 5}, "not a replay of this game"},
        {"a later format", resealed(with(4, 3)), "format 3"},
        {"a speed no assist has", resealed(with(kSpeed, 85)), "values no run can have"},
        {"an assist the game does not know", resealed(with(kFlags, 4)), "values no run can have"},
        {"mode 4", resealed(with(kMode, 4)), "values no run can have"},
        {"a time beyond ten minutes", resealed(with(kResult + 3, 0x7F)), "values no run can have"},
        {"a button on slot 200", resealed(with(kButtons + 16, 200)), "values no run can have"},
        {"frames beyond any run", resealed(with(kFrames + 3, 0x7F)), "values no run can have"},
        {"years of random numbers drawn", resealed(with(kDraws + 4, 1)), "values no run can have"},
        {"more frames than the bytes hold", resealed(with(kFrames + 1, 0x7F)),
         "do not read as a replay's"},
        {"bytes after the frames", resealed([&] {
             auto bytes = good;
             bytes.insert(bytes.end() - 4, 0);
             return bytes;
         }()),
         "do not read as a replay's"},
    };
    for (const auto& c : cases) {
        const ReplayRead read = DecodeReplay(c.bytes);
        EXPECT_FALSE(read.replay) << c.what;
        EXPECT_NE(read.problem.find(c.reason), std::string::npos) << c.what << ": " << read.problem;
    }
}

// The names the page lists the kept runs by: a course's time as the game writes it, with the
// zeros that keep its places, and an endless run's metres.
// Damaged lines of assisted.txt are left out; what is left reads back as written.
TEST(AssistedRecords, ReadWhatTheyCanAndWriteWhatTheyRead) {
    const struct {
        const char* what;
        const char* text;
        AssistedRecords records;
    } cases[] = {
        {"none", "", {}},
        {"all four",
         "short 70000\nnormal 90000\nlong 120000\nendless 512\n",
         {{70000, 90000, 120000}, 512}},
        {"CR LF and a comment", "# mine\r\nlong 5\r\n", {{599999, 599999, 5}, 0}},
        {"out of range, not numbers, unknown modes",
         "short 600000\nendless -4\nnormal 9x\nfast 3\nlong\n\xff\xfe short 1\n",
         {}},
    };
    for (const auto& c : cases) {
        const AssistedRecords read = ParseAssistedRecords(c.text);
        EXPECT_EQ(read, c.records) << c.what;
        EXPECT_EQ(ParseAssistedRecords(EncodeAssistedRecords(read)), read) << c.what;
    }
}

TEST(ReplayFile, TitlesNameTheModeAndTheResult) {
    const struct {
        int mode;
        int result;
        const char* title;
    } cases[] = {
        {0, 49984, "SHORT 0:49.984"},  {1, 84384, "NORMAL 1:24.384"}, {2, 599999, "LONG 9:59.999"},
        {1, 60007, "NORMAL 1:00.007"}, {3, 512, "ENDLESS 512 m"},     {3, 0, "ENDLESS 0 m"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplayTitle(c.mode, c.result), c.title) << c.result;
}

class BestReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pokotan-replay-XXXXXX";
        folder = mkdtemp(pattern);
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    fs::path folder;
    fs::path previous;
};

// A mode keeps its best run: a better one replaces it, a worse or equal one does not, and a file
// it cannot read is replaced; each mode has a file of its own.
TEST_F(BestReplayTest, OnlyABetterRunReplacesTheKeptOne) {
    const struct {
        const char* what;
        std::optional<Replay> kept;
        std::string keptBytes;  // when no replay is kept
        Replay run;
        bool replaced;
    } cases[] = {
        {"no file yet", std::nullopt, "", SomeRun(0, 50000), true},
        {"a faster time", SomeRun(0, 50000), "", SomeRun(0, 49984), true},
        {"a slower time", SomeRun(0, 50000), "", SomeRun(0, 50016), false},
        {"the same time", SomeRun(0, 50000), "", SomeRun(0, 50000), false},
        {"a longer distance", SomeRun(3, 400), "", SomeRun(3, 401), true},
        {"a shorter distance", SomeRun(3, 400), "", SomeRun(3, 399), false},
        {"a damaged file", std::nullopt, "PKRP garbage", SomeRun(2, 90000), true},
    };
    for (const auto& c : cases) {
        const std::string path = BestReplayFile(c.run.gameMode);
        fs::remove(path);
        if (c.kept || !c.keptBytes.empty()) {
            const auto bytes =
                c.kept ? EncodeReplay(*c.kept)
                       : std::vector<std::uint8_t>(c.keptBytes.begin(), c.keptBytes.end());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        std::string why;
        ASSERT_TRUE(SaveBestReplay(c.run, &why)) << c.what << ": " << why;
        const ReplayRead read = ReadReplayFile(path);
        ASSERT_TRUE(read.replay) << c.what << ": " << read.problem;
        EXPECT_EQ(read.replay->result, c.replaced ? c.run.result : c.kept->result) << c.what;
    }
    EXPECT_EQ(BestReplayFile(0), "best-short.replay");
    EXPECT_EQ(BestReplayFile(3), "best-endless.replay");
}

}  // namespace
