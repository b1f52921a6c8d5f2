// The best runs' replay files: their coding, what a damaged or foreign file gives, and which run
// a mode keeps; and the saves that wait while another copy of the game holds the records' lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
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

// The records' lock held by another copy of the game while the object lives. A lock on a file
// descriptor of its own is refused to every other descriptor, this program's included.
class AnotherCopyHoldsTheLock {
  public:
    AnotherCopyHoldsTheLock() : descriptor_(open("datasave.dat.lock", O_RDWR | O_CREAT, 0666)) {
        EXPECT_EQ(flock(descriptor_, LOCK_EX | LOCK_NB), 0);
    }
    ~AnotherCopyHoldsTheLock() { close(descriptor_); }

  private:
    int descriptor_;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The saves waiting in the folder, and the temporaries left in it.
std::vector<std::string> WaitingAndTemporaries(const fs::path& folder = ".") {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".waiting.") != std::string::npos || name.ends_with(".tmp"))
            found.push_back(name);
    }
    return found;
}

std::string RecordBytes(const SaveRecord& record) {
    const auto bytes = EncodeSaveRecord(record);
    return {bytes.begin(), bytes.end()};
}

class WaitingSaveTest : public BestReplayTest {
  protected:
    void SetUp() override {
        BestReplayTest::SetUp();
        SetDefaultRecords();
    }
    void TearDown() override {
        SetDefaultRecords();
        BestReplayTest::TearDown();
    }
};

// A best run made while another copy of the game holds the lock waits beside its mode's best
// file; the next save keeps it there only while it is still its mode's best (of assisted.txt for
// an assisted run), and removes the waiting file either way.
TEST_F(WaitingSaveTest, ABestRunWaitsAndIsKeptOnlyWhileStillItsModesBest) {
    const struct {
        const char* what;
        int mode;
        int result;
        int assistSpeed;
        int bestSinceThen;  // the mode's best when the lock is free again
        bool kept;
    } cases[] = {
        {"still the course's best", 1, 84000, 100, 84000, true},
        {"a better time saved since", 1, 84000, 100, 83000, false},
        {"still the endless best", 3, 512, 100, 512, true},
        {"a longer distance saved since", 3, 512, 100, 600, false},
        {"an assisted run, still the assisted best", 0, 50000, 80, 50000, true},
        {"an assisted run, a better assisted time since", 0, 50000, 80, 49000, false},
    };
    for (const auto& c : cases) {
        Replay run = SomeRun(c.mode, c.result);
        run.assists.speed = c.assistSpeed;
        const std::string best = BestReplayFile(c.mode, run.assists.Any());
        testing::internal::CaptureStderr();
        {
            const AnotherCopyHoldsTheLock other;
            std::string why;
            ASSERT_TRUE(SaveBestReplay(run, &why)) << c.what << ": " << why;
        }
        const std::string waited = testing::internal::GetCapturedStderr();
        EXPECT_NE(waited.find("went to " + best + ".waiting."), std::string::npos) << waited;
        EXPECT_FALSE(fs::exists(best)) << c.what;
        ASSERT_EQ(WaitingAndTemporaries().size(), 1u) << c.what;

        if (run.assists.Any()) {
            std::ofstream("assisted.txt") << "short " << c.bestSinceThen << "\n";
        } else if (c.mode == 3) {
            bestDistance = c.bestSinceThen;
        } else {
            bestTime[c.mode] = c.bestSinceThen;
        }
        testing::internal::CaptureStderr();
        WriteSaveFile();
        const std::string merged = testing::internal::GetCapturedStderr();
        const ReplayRead read = ReadReplayFile(best);
        EXPECT_EQ(read.replay.has_value(), c.kept) << c.what << ": " << merged;
        if (c.kept) {
            EXPECT_TRUE(read.replay && *read.replay == run) << c.what;
        }
        EXPECT_NE(merged.find(c.kept ? "is merged into " + best : "no longer its mode's best"),
                  std::string::npos)
            << c.what << ": " << merged;
        EXPECT_TRUE(WaitingAndTemporaries().empty()) << c.what;
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(".")) made.push_back(entry.path());
        for (const fs::path& path : made) fs::remove_all(path);
        SetDefaultRecords();
    }
}

// A waiting file damaged outside the game is removed at the next save, which says so and why;
// the records it held are not taken, and the save goes on.
TEST_F(WaitingSaveTest, DamagedWaitingFilesAreRemovedAndSaidSo) {
    SaveRecord better;
    better.bestTime[0] = 1000;
    const auto records = EncodeSaveRecord(better);
    std::vector<std::uint8_t> whole(records.begin(), records.end());
    const std::uint32_t crc = Crc32(records);
    for (int i = 0; i < 4; ++i) whole.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    std::vector<std::uint8_t> changed = whole;
    changed[4] ^= 0x10;
    std::vector<std::uint8_t> longer = whole;
    longer.push_back(0);
    const std::string garbage = "not a replay at all";
    const struct {
        const char* what;
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool folder;
        const char* said;
    } cases[] = {
        {"empty",
         "datasave.dat.waiting.1.2.3",
         {},
         false,
         "is not a whole save of the records (it has 0 of its 24 bytes)"},
        {"the records without their checksum",
         "datasave.dat.waiting.1.2.3",
         {records.begin(), records.end()},
         false,
         "is not a whole save of the records (it has 20 of its 24 bytes)"},
        {"a byte more", "datasave.dat.waiting.1.2.3", longer, false,
         "is not a whole save of the records (it has more than 24 bytes)"},
        {"a changed byte", "datasave.dat.waiting.1.2.3", changed, false,
         "is not a whole save of the records (its checksum does not match)"},
        {"a folder of that name",
         "datasave.dat.waiting.1.2.3",
         {},
         true,
         "is not a whole save of the records (it has 0 of its"},
        {"not a replay",
         "best-normal.replay.waiting.1.2.3",
         {garbage.begin(), garbage.end()},
         false,
         "is not a whole replay of its mode's run (it is not a replay of this game)"},
        {"another mode's run", "best-normal.replay.waiting.1.2.3", EncodeReplay(SomeRun(2, 90000)),
         false, "is not a whole replay of its mode's run (it holds another mode's run)"},
    };
    for (const auto& c : cases) {
        if (c.folder) {
            fs::create_directory(c.name);
        } else {
            WriteBytes(c.name, c.bytes);
        }
        bestDistance = 300;
        testing::internal::CaptureStderr();
        WriteSaveFile();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string(c.name) + " " + c.said), std::string::npos)
            << c.what << ": " << said;
        EXPECT_FALSE(fs::exists(c.name)) << c.what;
        SaveRecord expected;
        expected.bestDistance = 300;
        EXPECT_EQ(ReadBytes("datasave.dat"), RecordBytes(expected)) << c.what;
        EXPECT_EQ(CurrentRecords(), expected) << c.what;
        EXPECT_FALSE(fs::exists("best-normal.replay")) << c.what;
        fs::remove("datasave.dat");
        SetDefaultRecords();
    }
}

// Game folders whose datasave.dat links to one records file share its lock and its waiting
// files: a save from one folder while the lock is held waits beside the real file, and the
// other folder's start merges it.
TEST_F(WaitingSaveTest, FoldersSharingTheRecordsShareTheLockAndTheWaitingSaves) {
    for (const char* name : {"shared", "one", "two"}) fs::create_directory(name);
    for (const char* name : {"one", "two"})
        fs::create_symlink("../shared/datasave.dat", fs::path(name) / "datasave.dat");
    fs::current_path("shared");
    {
        const AnotherCopyHoldsTheLock other;
        fs::current_path("../one");
        bestTime[0] = 70000;
        testing::internal::CaptureStderr();
        WriteSaveFile();
        testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(fs::exists("datasave.dat.lock"));
    EXPECT_EQ(WaitingAndTemporaries("../shared").size(), 1u);
    fs::current_path("../two");
    SetDefaultRecords();
    testing::internal::CaptureStderr();
    ReadSaveFile();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bestTime[0], 70000) << said;
    EXPECT_TRUE(fs::is_symlink("datasave.dat"));
    EXPECT_TRUE(WaitingAndTemporaries("../shared").empty());
    fs::current_path(folder);
}

// What saves killed midway left is removed by the next save: the records' own temporary and a
// best file's, and the temporaries of waiting files whose process has ended; a waiting file
// still being written by a live process is left to it.
TEST_F(WaitingSaveTest, ASaveRemovesTheTemporariesKilledSavesLeft) {
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string endedWriter = "datasave.dat.waiting." + std::to_string(ended) + ".5.1.tmp";
    const std::string liveWriter = "datasave.dat.waiting." + std::to_string(getpid()) + ".5.1.tmp";
    const std::string endedReplayWriter =
        "best-long.replay.waiting." + std::to_string(ended) + ".5.1.tmp";
    for (const std::string& name :
         {std::string("datasave.dat.tmp"), std::string("best-long.replay.tmp"), endedWriter,
          liveWriter, endedReplayWriter}) {
        std::ofstream(name) << "part";
    }
    WriteSaveFile();
    EXPECT_EQ(WaitingAndTemporaries(), std::vector<std::string>{liveWriter});
}

}  // namespace
