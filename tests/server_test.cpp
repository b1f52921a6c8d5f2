// The leaderboard: the pieces the server reads requests with (names, keys, base64, the request
// itself, rate limits, the client's address), the boards kept in SQLite and in a PostgreSQL
// started for the test, and pokotan-server itself, sent honest runs from the simulator and
// runs edited, damaged, foreign or endless.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/replay.h"
#include "server/base64.h"
#include "server/board_store.h"
#include "server/client_address.h"
#include "server/database.h"
#include "server/key_hash.h"
#include "server/names.h"
#include "server/rate_limit.h"
#include "server/submission.h"
#include "support/postgres_cluster.h"
#include "support/sim_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ---- the request's pieces ----

TEST(Names, AreLettersDigitsSpacesAndPunctuationOfAnyScript) {
    // The kept value can differ from the given text, as the NFC row shows. So each row is checked
    // against its own kept value, not against the input. Among the kept rows, "नमस्ते" is six code
    // points but eighteen UTF-8 bytes, so the 16 limit cannot be a byte count.
    struct Case {
        std::string given;
        std::optional<std::string> kept;  // nothing: refused
    };
    // "sixteen-letters!" is 16 characters and kept, while "seventeen-letters" is 17 and refused,
    // which pins the length limit at 16.
    const Case cases[] = {
        {"Pokotan", "Pokotan"},
        {"ぽこ たん", "ぽこ たん"},
        {"Zoë-42!", "Zoë-42!"},
        {"Zoe\xCC\x88", "Zo\xC3\xAB"},  // e and a combining diaeresis: one character after NFC
        {"مرحبا", "مرحبا"},
        {"नमस्ते", "नमस्ते"},  // marks after their letters
        {"「走れ」、", "「走れ」、"},
        {"sixteen-letters!", "sixteen-letters!"},
        {"seventeen-letters", std::nullopt},
        {"", std::nullopt},
        {" lead", std::nullopt},
        {"trail ", std::nullopt},
        {"tab\there", std::nullopt},
        {"bell\x07", std::nullopt},
        {"ab\xE2\x80\xAE"
         "cd",
         std::nullopt},  // right-to-left override
        {"ab\xE2\x81\xA6"
         "cd",
         std::nullopt},  // left-to-right isolate
        {"a\xE2\x80\x8D"
         "b",
         std::nullopt},  // zero-width joiner
        {"\xCC\x88"
         "a",
         std::nullopt},  // a mark on nothing
        {"smile\xF0\x9F\x98\x80", std::nullopt},
        {"\xFF\xFE", std::nullopt},      // not UTF-8
        {"a\xC3", std::nullopt},         // cut in the middle of a character
        {"\xEE\x80\x80", std::nullopt},  // private use
    };
    for (const Case& c : cases) {
        const NameCheck checked = CheckName(c.given);
        // The problem text is printed on a mismatch, so a name refused by mistake shows the reason
        // CheckName gave.
        EXPECT_EQ(checked.name, c.kept) << "'" << c.given << "': " << checked.problem;
        // This ties the two fields together: a refusal must carry a non-empty problem, and a kept
        // name must carry an empty one.
        EXPECT_EQ(checked.problem.empty(), c.kept.has_value()) << c.given;
    }
}

TEST(Keys, AreKeptOnlyAsTheirSha256) {
    // The expected value is the standard SHA-256 of "abc" in lowercase hex, so KeyHash is plain
    // SHA-256 with no salt.
    EXPECT_EQ(KeyHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(ValidKeyHash(KeyHash("0123456789abcdef")));
    // The same digest in uppercase is refused, so ValidKeyHash accepts only lowercase hex.
    EXPECT_FALSE(ValidKeyHash("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_TRUE(ValidKey("0123456789abcdef"));
    // "A-b_" plus 124 characters makes 128, the longest key accepted. Mixed case, '-' and '_' are
    // allowed; the quote in the last row is not.
    EXPECT_TRUE(ValidKey("A-b_" + std::string(124, 'x')));
    EXPECT_FALSE(ValidKey("0123456789abcde"));  // 15
    EXPECT_FALSE(ValidKey(std::string(129, 'x')));
    EXPECT_FALSE(ValidKey("0123456789abcdef'"));
}

TEST(Base64, DecodesOnlyCanonicalText) {
    const std::string bytes = "any carnal pleas";
    // Every prefix of the 16 bytes, from length 0 through 16, covers the empty input and all three
    // remainders modulo 3. So padding of none, one and two '=' is each round-tripped.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.begin() + length);
        EXPECT_EQ(DecodeBase64(EncodeBase64(data)), data) << length;
    }
    // "TWE=" is the canonical form of "Ma". "TWF=" in the bad list differs from it only in the two
    // bits past the second byte, so a decoder that ignores those bits would wrongly accept it.
    EXPECT_EQ(EncodeBase64(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    // The bad texts are refused for different reasons: missing padding, text after padding, too
    // much padding, nonzero spare bits, padding inside the text, a space, two encodings joined,
    // and characters outside the alphabet.
    for (const char* bad : {"TWE", "TW==x", "T===", "TWF=", "TW=E", "TW E", "TWE=TWE=", "****"})
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

TEST(Submissions, AreReadStrictly) {
    const std::string replay = EncodeBase64(std::vector<std::uint8_t>{1, 2, 3});
    const std::string key = "0123456789abcdef";
    const auto body = [&](const json& value) { return value.dump(); };
    const SubmissionRead good =
        ReadSubmission(body({{"name", "Ann"}, {"key", key}, {"replay", replay}}));
    ASSERT_TRUE(good.submission) << good.problem;
    // The submission holds only the key's hash, never the key, matching what KeyHash gives for the
    // same text.
    EXPECT_EQ(good.submission->keyHash, KeyHash(key));
    EXPECT_EQ(good.submission->replay, (std::vector<std::uint8_t>{1, 2, 3}));

    struct Case {
        std::string body;
        const char* reason;
    };
    // Reasons are matched as substrings, so each row names only one word of the message. Note that
    // an empty replay string is valid base64 (the length-0 round trip above), yet it is refused as
    // "empty".
    const Case cases[] = {
        {"", "not a JSON object"},
        {"{\"name\": \"Ann\"", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {body({{"name", "Ann"}, {"key", key}}), "needs"},
        {body({{"name", 7}, {"key", key}, {"replay", replay}}), "needs"},
        {body({{"name", "A\u202eB"}, {"key", key}, {"replay", replay}}), "character"},
        {body({{"name", "Ann"}, {"key", "short"}, {"replay", replay}}), "key"},
        {body({{"name", "Ann"}, {"key", key}, {"replay", "not base64!"}}), "base64"},
        {body({{"name", "Ann"}, {"key", key}, {"replay", ""}}), "empty"},
        {body({{"name", "Ann"}, {"key", key}, {"replay", std::string(64 * 1024, 'A')}}),
         "larger than 64 kB"},
    };
    for (const Case& c : cases) {
        const SubmissionRead read = ReadSubmission(c.body);
        EXPECT_FALSE(read.submission) << c.body.substr(0, 80);
        EXPECT_NE(read.problem.find(c.reason), std::string::npos) << read.problem;
    }
}

TEST(RateLimits, AllowABurstThenOneAtTheirPace) {
    // The bucket holds at most 3 runs and refills one every 10 seconds.
    RateLimit limit(3, std::chrono::seconds(10));
    const auto start = RateLimit::Clock::now();
    // Trace: three takes at start succeed and the fourth fails. Sender "b" still has a full
    // bucket. "a" must wait 10 s, so 9 s is too early, while at 10 s exactly one run is back and
    // the next take fails again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Take("a", start)) << i;
    EXPECT_FALSE(limit.Take("a", start));
    EXPECT_TRUE(limit.Take("b", start));  // each sender its own bucket
    EXPECT_EQ(limit.SecondsToWait("a", start), 10);
    EXPECT_FALSE(limit.Take("a", start + std::chrono::seconds(9)));
    EXPECT_TRUE(limit.Take("a", start + std::chrono::seconds(10)));
    EXPECT_FALSE(limit.Take("a", start + std::chrono::seconds(10)));
    // A long rest fills the bucket only up to its size.
    const auto later = start + std::chrono::hours(5);
    // Five hours of rest would refill far more than 3, but the bucket is capped. Exactly three
    // takes succeed and the fourth fails.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Take("a", later)) << i;
    EXPECT_FALSE(limit.Take("a", later));
}

TEST(ClientAddresses, BelieveForwardingOnlyFromTheProxies) {
    // The forwarding header is believed only when the connecting peer is one of these two
    // addresses.
    const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwarded;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.9", "", "203.0.113.9"},
        {"203.0.113.9", "1.2.3.4", "203.0.113.9"},  // anyone can write the header
        {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
        {"10.0.0.1", "1.2.3.4, 198.51.100.7", "198.51.100.7"},  // the first is the sender's own
        {"10.0.0.1", "1.2.3.4, 198.51.100.7, 10.0.0.2", "198.51.100.7"},
        {"10.0.0.1", "", "10.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientAddress(c.peer, c.forwarded, proxies), c.client) << c.forwarded;
}

// ---- the databases ----

PostgresCluster& Cluster() {
    // A function-local static is built on first use, so a run with no PostgreSQL case never starts
    // the cluster. Every PostgreSQL case shares this one cluster, and it is destroyed when the
    // program exits.
    static PostgresCluster cluster;
    return cluster;
}

// Removed when the test program ends.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/pokotan-boards-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of a destructor during
        // static destruction.
        fs::remove_all(path, error);
    }
};

fs::path TempFolder() {
    // One folder serves the whole program, and it is removed when this static is destroyed at
    // exit.
    static const Folder folder;
    return folder.path;
}

std::string NewDatabase(const std::string& kind) {
    static int made = 0;
    // The counter gives each SQLite test its own fresh file (1.sqlite, 2.sqlite and so on), so no
    // test sees another's runs.
    if (kind == "sqlite")
        return "sqlite:" + (TempFolder() / (std::to_string(++made) + ".sqlite")).string();
    return Cluster().NewDatabase();
}

class Databases : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // FAIL in SetUp ends the test as a failure rather than a skip, and it reports the
        // cluster's own problem text.
        if (GetParam() == "postgresql" && !Cluster().running()) FAIL() << Cluster().problem();
        address = NewDatabase(GetParam());
    }
    std::string address;
};

// This names each instantiated test after its parameter, such as Both/Databases.X/sqlite.
std::string Named(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A run straight into the store (the verifier is the server's business).
StoredRun Add(BoardStore& store, const std::string& player, int mode, int result,
              std::int64_t at = 1000, const std::string& name = "") {
    // The replay bytes are "player/mode/result", so the same player, mode and result always give
    // the same bytes and hash. The duplicate-run test relies on this.
    const std::string replay = player + "/" + std::to_string(mode) + "/" + std::to_string(result);
    // The key is derived from the player, so every run of one player shares one key hash and
    // counts as one board entry.
    return store.AddRun(KeyHash(player + "-key-0123456789"), name.empty() ? player : name, mode,
                        result, Bytes(replay), Sha256Hex(Bytes(replay)), at);
}

// Rows keeps only name and rank, which is all the ordering tests compare.
std::vector<std::pair<std::string, int>> Rows(BoardStore& store, int mode, int limit = 20,
                                              const std::string& around = "") {
    std::vector<std::pair<std::string, int>> rows;
    for (const BoardRow& row : store.Board(mode, limit, around))
        rows.emplace_back(row.name, row.rank);
    return rows;
}

TEST_P(Databases, BoardsListEachPlayersBestFirstWithTiesSharingAPlace) {
    const auto database = OpenDatabase(address);
    BoardStore store(*database);
    store.Migrate(0);
    // Migrate is run twice to show the second call leaves a finished schema alone at version 1.
    store.Migrate(0);  // a second start finds its schema done
    EXPECT_EQ(store.SchemaVersion(), 1);
    EXPECT_EQ(Add(store, "ann", 1, 90000).rank, 1);
    const StoredRun bob = Add(store, "bob", 1, 85000);
    // For mode 1 a lower result is better. Bob's 85000 beats Ann's 90000, so he is first of 2.
    EXPECT_EQ(bob.rank, 1);
    EXPECT_EQ(bob.of, 2);
    Add(store, "ann", 1, 80000, 2000);  // ann's best now
    Add(store, "cy", 1, 85000, 500);    // as fast as bob, and earlier
    Add(store, "dee", 1, 95000);
    // Trace: Ann's best is 80000, so she ranks 1. Cy and Bob tie on 85000 and share rank 2, with
    // Cy listed first because her run came at 500, before Bob's 1000. Dee is 4th because the
    // shared place uses up rank 3.
    EXPECT_EQ(Rows(store, 1), (std::vector<std::pair<std::string, int>>{
                                  {"ann", 1}, {"cy", 2}, {"bob", 2}, {"dee", 4}}));
    // The endless board: the longest first.
    Add(store, "ann", 3, 300);
    Add(store, "bob", 3, 900);
    // On mode 3 a higher result is better, so Bob's later 100 does not replace his 900.
    Add(store, "bob", 3, 100);
    EXPECT_EQ(Rows(store, 3), (std::vector<std::pair<std::string, int>>{{"bob", 1}, {"ann", 2}}));
    EXPECT_EQ(store.Board(3, 1).at(0).result, 900);
    EXPECT_TRUE(Rows(store, 0).empty());
    // A page around a player, ranks as on the whole board.
    for (int i = 0; i < 30; ++i) Add(store, "p" + std::to_string(i), 2, 60000 + 1000 * i);
    const auto around = Rows(store, 2, 5, KeyHash("p20-key-0123456789"));
    EXPECT_EQ(around, (std::vector<std::pair<std::string, int>>{
                          {"p18", 19}, {"p19", 20}, {"p20", 21}, {"p21", 22}, {"p22", 23}}));
    // With a key that has no run, the page starts at the top of the board.
    EXPECT_EQ(Rows(store, 2, 2, KeyHash("nobody")).front().second, 1);
}

TEST_P(Databases, TheSameReplayIsOneRunAndItsBytesComeBack) {
    const auto database = OpenDatabase(address);
    BoardStore store(*database);
    store.Migrate(0);
    const StoredRun first = Add(store, "ann", 1, 90000);
    // The same player, mode and result give the same bytes, so this is the first run again. Its
    // later time and new name do not add a row.
    const StoredRun again = Add(store, "ann", 1, 90000, 5000, "Ann Again");
    EXPECT_TRUE(first.added);
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(store.Board(1, 10).size(), 1u);
    EXPECT_EQ(store.Replay(first.id), Bytes("ann/1/90000"));
    // An id with no run gives an empty result rather than bytes.
    EXPECT_FALSE(store.Replay("0000000000000000"));
    // Every byte value survives the trip, through either database's way of keeping bytes.
    std::vector<std::uint8_t> every(256);
    for (int i = 0; i < 256; ++i) every[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const StoredRun all =
        store.AddRun(KeyHash("bytes-key-0123456789"), "bytes", 0, 1, every, Sha256Hex(every), 0);
    EXPECT_EQ(store.Replay(all.id), every);
}

TEST_P(Databases, HidingTakesARunOrAPlayerOffTheBoardsAndIsLogged) {
    const auto database = OpenDatabase(address);
    BoardStore store(*database);
    store.Migrate(0);
    const StoredRun fast = Add(store, "ann", 1, 80000);
    Add(store, "ann", 1, 90000);
    Add(store, "bob", 1, 85000);
    Add(store, "cheat", 1, 1000);
    Add(store, "cheat", 3, 99999);
    // Hiding by run id answers with a message naming the run. Hiding by player answers true, and
    // an unknown player answers false.
    EXPECT_EQ(store.Hide(fast.id, 7), "run " + fast.id + " is off the boards");
    EXPECT_TRUE(store.Hide("cheat", 8));
    EXPECT_FALSE(store.Hide("nobody", 9));
    EXPECT_EQ(Rows(store, 1), (std::vector<std::pair<std::string, int>>{{"bob", 1}, {"ann", 2}}));
    // With her 80000 hidden, Ann falls back to her 90000 and ranks behind Bob's 85000.
    EXPECT_EQ(store.Board(1, 10).at(1).result, 90000);  // ann's best of what is left
    // Hiding the player "cheat" clears every mode, not only mode 1.
    EXPECT_TRUE(store.Board(3, 10).empty());
    // A hidden run's replay is no longer served.
    EXPECT_FALSE(store.Replay(fast.id));
    // A hidden player's new runs stay off the boards.
    Add(store, "cheat", 1, 500);
    // Still two rows (Bob and Ann), so Cheat's new 500 was stored but not shown.
    EXPECT_EQ(store.Board(1, 10).size(), 2u);
    std::vector<SqlRow> log;
    database->Transaction(false, [&](Session& session) {
        log = session.Run("SELECT at, action, target FROM moderation ORDER BY at", {});
    });
    // Only the two hides that found something are logged. The failed hide of "nobody" leaves no
    // row, and the log read in order of its at column must list the run first.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(*log[0][1], "hide run");
    EXPECT_EQ(*log[0][2], fast.id);
    EXPECT_EQ(*log[1][1], "hide player");
    EXPECT_EQ(*log[1][2], "cheat");
}

TEST_P(Databases, TwoConnectionsSeeEachOthersRuns) {
    const auto one = OpenDatabase(address);
    const auto two = OpenDatabase(address);
    BoardStore first(*one);
    BoardStore second(*two);
    // Both stores migrate the same database. The second finds the schema done, as in the first
    // test.
    first.Migrate(0);
    second.Migrate(0);
    Add(first, "ann", 0, 70000);
    Add(second, "bob", 0, 60000);
    // Each store writes through its own connection, and both must read the same two rows.
    EXPECT_EQ(Rows(first, 0), Rows(second, 0));
    EXPECT_EQ(Rows(first, 0).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Both, Databases, ::testing::Values("sqlite", "postgresql"), Named);

// ---- the server ----

// Honest runs, made by the simulator once for the whole test program: the second course to its
// goal, and endless runs that dodge the first N things of their fixture, then are caught.
struct Honest {
    std::string replay;
    Replay decoded;
};

// Runs are cached by name, so the simulator runs once per kind. The reference returned stays valid
// because a std::map never moves its elements when more are added.
const Honest& HonestRun(const std::string& which) {
    static std::map<std::string, Honest> made;
    const auto found = made.find(which);
    if (found != made.end()) return found->second;
    const bool course = which == "course";
    std::ifstream fixture(std::string(POKOTAN_FIXTURES) + "/replays/" +
                          (course ? "course2_dodges_seed4.txt" : "endless_dodges_seed1.txt"));
    SimRequest request;
    request.frames = course ? 5800 : 4000;
    request.seed = course ? 4 : 1;
    const int lines = course ? 1 << 20 : std::stoi(which.substr(8));  // "endless-N"
    std::string line;
    // Lines starting with '#' are skipped without counting, so "endless-6" takes the first six
    // real lines. The course takes every line, up to the 1 << 20 cap.
    for (int taken = 0; taken < lines && std::getline(fixture, line);)
        if (line.rfind("#", 0) != 0) request.input += line + "\n", ++taken;
    const std::string file = course ? "best-normal.replay" : "best-endless.replay";
    const SimRun run = RunSim(request);
    Honest honest{run.file(file), {}};
    const ReplayRead read = DecodeReplay(Bytes(honest.replay));
    // If decoding fails, the failure is recorded, but the run is still cached with an empty
    // decoded replay.
    EXPECT_TRUE(read.replay) << which << ": " << read.problem << run.errors;
    if (read.replay) honest.decoded = *read.replay;
    return made.emplace(which, honest).first->second;
}

// This overload re-encodes a decoded, possibly edited, Replay. The string overload below sends raw
// bytes untouched, such as damaged text or text that is not a replay.
std::string Encoded(const Replay& replay) { return EncodeBase64(EncodeReplay(replay)); }
std::string Encoded(const std::string& bytes) { return EncodeBase64(Bytes(bytes)); }

std::string RunBody(const std::string& name, const std::string& key, const std::string& replay) {
    return json{{"name", name}, {"key", key}, {"replay", replay}}.dump();
}

// pokotan-server started on a free loopback port, stopped at the end.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> arguments) {
        // Port 0 lets the system choose a free port, which the server then prints on its first
        // line.
        arguments.insert(arguments.begin(),
                         {POKOTAN_SERVER, "--listen", "127.0.0.1:0", "--data", POKOTAN_DATA_DIR});
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child's stdout becomes the pipe's write end, so the parent can read the line
            // with the port.
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> argv;
            // arguments is this call's own copy and is not const, so data() gives the writable
            // char* that execv needs.
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // _exit skips the parent's atexit and static destructors in the child. Without it, a
            // failed exec could remove the shared temp folder.
            _exit(127);
        }
        close(out[1]);
        std::string line;
        pollfd ready{out[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 30000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        // The port is taken after the last colon, so the host part of the printed address does not
        // matter.
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~ServerProcess() {
        // A failed pipe or fork leaves pid_ at -1, and then there is nothing to stop.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // waitpid reaps the child, so it is gone before the next server starts.
        waitpid(pid_, nullptr, 0);
    }
    // With copying deleted, no move is declared either, so Start can return a ServerProcess only
    // as a prvalue (guaranteed elision in C++17). Only one object ever owns the pid.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        // Verifying a run can take a while, so reads wait up to 60 s.
        client.set_read_timeout(std::chrono::seconds(60));
        return client;
    }
    struct Answer {
        int status = 0;
        json body;
        httplib::Headers headers;
    };
    Answer Post(const std::string& body) const {
        auto client = Client();
        return Of(client.Post("/api/v1/runs", body, "application/json"));
    }
    Answer Get(const std::string& path) const {
        auto client = Client();
        return Of(client.Get(path));
    }

  private:
    static Answer Of(const httplib::Result& result) {
        // A failed connection gives status 0 and a null body.
        if (!result) return {};
        const bool isJson = result->get_header_value("Content-Type") == "application/json";
        return {result->status,
                isJson ? json::parse(result->body, nullptr, false) : json(result->body),
                result->headers};
    }
    pid_t pid_ = -1;
    int port_ = 0;
};

const std::string kAnnKey = "ann-0123456789-key";
const std::string kBobKey = "bob-0123456789-key";

class Servers : public Databases {
  protected:
    ServerProcess Start(std::vector<std::string> more = {}) const {
        // The limits are set high so that many posts in one test never hit them.
        more.insert(more.end(), {"--database", address, "--workers", "2", "--runs-per-minute",
                                 "1000", "--runs-per-hour", "1000"});
        return ServerProcess(more);
    }
    static json Board(const ServerProcess& server, const std::string& mode) {
        // A board answer lists its rows under "runs".
        return server.Get("/api/v1/boards/" + mode).body["runs"];
    }
};

TEST_P(Servers, HonestRunsAreAcceptedAndRankedOnePerPlayer) {
    const ServerProcess server = Start();
    ASSERT_GT(server.port(), 0);
    const Honest& course = HonestRun("course");
    auto posted = server.Post(RunBody("ぽこ", kAnnKey, Encoded(course.replay)));
    // 201 means the run was new.
    ASSERT_EQ(posted.status, 201) << posted.body;
    EXPECT_EQ(posted.body["mode"], "normal");
    EXPECT_EQ(posted.body["result"], course.decoded.result);
    EXPECT_EQ(posted.body["rank"], 1);
    EXPECT_EQ(posted.body["of"], 1);
    const std::string id = posted.body["id"];
    const auto again = server.Post(RunBody("ぽこ", kAnnKey, Encoded(course.replay)));
    // The same replay again gets 200 and the id of the run already stored.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["id"], id);
    const auto replay = server.Get("/api/v1/runs/" + id + "/replay");
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body.get<std::string>(), course.replay);

    // Endless runs: ann's two, bob's one, ranked by distance, ann once with her best.
    const char* const runs[] = {"endless-6", "endless-12", "endless-20"};
    std::vector<int> results;
    for (const char* run : runs) results.push_back(HonestRun(run).decoded.result);
    // Distinct results fix a strict order, so each expected position is well defined.
    ASSERT_NE(results[0], results[1]);
    ASSERT_NE(results[0], results[2]);
    ASSERT_NE(results[1], results[2]);
    for (int i = 0; i < 3; ++i) {
        // Run 1 goes to Bob, and runs 0 and 2 go to Ann, so only Ann's better run may appear.
        const std::string& key = i == 1 ? kBobKey : kAnnKey;
        const std::string name = i == 1 ? "Bob" : "Ann";
        const auto sent = server.Post(RunBody(name, key, Encoded(HonestRun(runs[i]).replay)));
        ASSERT_EQ(sent.status, 201) << sent.body;
        EXPECT_EQ(sent.body["result"], results[static_cast<std::size_t>(i)]);
    }
    const json endless = Board(server, "endless");
    ASSERT_EQ(endless.size(), 2u) << endless;
    const int annBest = std::max(results[0], results[2]);
    const bool annFirst = annBest > results[1];
    EXPECT_EQ(endless[annFirst ? 0 : 1]["name"], "Ann");
    EXPECT_EQ(endless[annFirst ? 0 : 1]["result"], annBest);
    EXPECT_EQ(endless[annFirst ? 1 : 0]["result"], results[1]);
    // With distinct results, whoever is second has rank 2 either way.
    EXPECT_EQ(endless[1]["rank"], 2);
    // The name follows the key's latest run; the course board shows it too.
    EXPECT_EQ(Board(server, "normal")[0]["name"], "Ann");
    const auto mine = server.Get("/api/v1/boards/endless?limit=1&around=" + KeyHash(kBobKey));
    EXPECT_EQ(mine.body["runs"][0]["name"], "Bob");
}

// What each refused run must do: its status and a word of its reason, and nothing stored.
TEST_P(Servers, RefusedRunsSayWhyAndLeaveNothingStored) {
    const ServerProcess server = Start();
    ASSERT_GT(server.port(), 0);
    const Replay course = HonestRun("course").decoded;
    Replay faster = course;
    // Lowering the result and re-encoding keeps the file well formed, so only replaying the inputs
    // can show the claim is false.
    faster.result -= 1000;
    Replay foreign = course;
    foreign.gameVersion = "0.9.0";
    Replay otherInputs = course;
    // Everything from a third of the way in is emptied, so the run no longer plays out as
    // recorded.
    for (std::size_t i = otherInputs.inputs.size() / 3; i < otherInputs.inputs.size(); ++i)
        otherInputs.inputs[i] = FrameInput{};
    Replay assisted = course;
    assisted.assists.invincible = true;
    std::string damaged = HonestRun("course").replay;
    // Flipping bit 0x20 of the middle byte of the raw text changes the file without re-encoding
    // it.
    damaged[damaged.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"its result edited and resealed", RunBody("Ann", kAnnKey, Encoded(faster)), 422,
         "not the 1:23.384 the replay claims"},
        {"of another version", RunBody("Ann", kAnnKey, Encoded(foreign)), 422, "version 0.9.0"},
        {"its inputs changed", RunBody("Ann", kAnnKey, Encoded(otherInputs)), 422, "the run"},
        {"played with an assist", RunBody("Ann", kAnnKey, Encoded(assisted)), 422, "assist"},
        {"damaged", RunBody("Ann", kAnnKey, Encoded(damaged)), 422, "damaged"},
        {"not a replay", RunBody("Ann", kAnnKey, Encoded(std::string("hello"))), 422,
         "not a replay"},
        {"an empty body", "", 400, "not a JSON object"},
        {"a huge body", std::string(65 * 1024, '{'), 413, "larger than 64 kB"},
        {"an empty name", RunBody("", kAnnKey, Encoded(course)), 400, "empty"},
        {"a long name", RunBody("abcdefghijklmnopq", kAnnKey, Encoded(course)), 400, "16"},
        {"a name turned around", RunBody("\u202enaA", kAnnKey, Encoded(course)), 400, "U+202E"},
        {"a name with a line", RunBody("A\nB", kAnnKey, Encoded(course)), 400, "U+000A"},
        {"a short key", RunBody("Ann", "key", Encoded(course)), 400, "key"},
    };
    for (const Case& c : cases) {
        const auto answer = server.Post(c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        const std::string reason = answer.body.value("error", "");
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
    // After every refusal, each mode's board must still be empty.
    for (const char* mode : {"short", "normal", "long", "endless"})
        EXPECT_TRUE(Board(server, mode).empty()) << mode;
    const auto database = OpenDatabase(address);
    database->Transaction(false, [](Session& session) {
        // There are no players rows either, so a refused run leaves no trace of its sender.
        EXPECT_EQ(session.Run("SELECT COUNT(*) FROM runs", {}).at(0).at(0), "0");
        EXPECT_EQ(session.Run("SELECT COUNT(*) FROM players", {}).at(0).at(0), "0");
    });
}

TEST_P(Servers, TwoServersOnOneDatabaseSeeEachOthersRuns) {
    const ServerProcess one = Start();
    // Two processes share one database, each with its own port.
    const ServerProcess two = Start();
    ASSERT_GT(one.port(), 0);
    ASSERT_GT(two.port(), 0);
    EXPECT_EQ(one.Post(RunBody("Ann", kAnnKey, Encoded(HonestRun("endless-6").replay))).status,
              201);
    EXPECT_EQ(two.Post(RunBody("Bob", kBobKey, Encoded(HonestRun("endless-12").replay))).status,
              201);
    EXPECT_EQ(Board(one, "endless").size(), 2u);
    EXPECT_EQ(Board(one, "endless"), Board(two, "endless"));
    // The same replay sent to the other server is the same run.
    const auto again = two.Post(RunBody("Ann", kAnnKey, Encoded(HonestRun("endless-6").replay)));
    EXPECT_EQ(again.status, 200);
}

INSTANTIATE_TEST_SUITE_P(Both, Servers, ::testing::Values("sqlite", "postgresql"), Named);

class Server : public ::testing::Test {
  protected:
    // Each test gets its own SQLite file, made when the fixture is built.
    std::string address = NewDatabase("sqlite");
    ServerProcess Start(std::vector<std::string> more) const {
        more.insert(more.end(), {"--database", address, "--workers", "1"});
        return ServerProcess(more);
    }
};

// A replay that never ends its run: the course's start, then two million frames of nothing.
TEST_F(Server, AReplayThatRunsOnIsRefusedWithinItsLimit) {
    // The verifier is given one second. Two million empty frames would run well past that.
    const ServerProcess server = Start({"--verify-seconds", "1"});
    Replay endless = HonestRun("course").decoded;
    endless.inputs.assign(2000000, FrameInput{});
    const auto start = std::chrono::steady_clock::now();
    const auto answer = server.Post(RunBody("Ann", kAnnKey, Encoded(endless)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_NE(answer.body.value("error", "").find("longer than 1 seconds"), std::string::npos)
        << answer.body;
    // The refusal must arrive well under 8 s, long before the frames could be replayed in full.
    EXPECT_LT(took, std::chrono::seconds(8));
    // The verifier is there for the next run.
    EXPECT_EQ(server.Post(RunBody("Ann", kAnnKey, Encoded(HonestRun("endless-6").replay))).status,
              201);
}

TEST_F(Server, AVerifierThatDiesIsReplacedAndItsRunRefused) {
    // /bin/false exits at once, so every verification ends with the verifier stopped.
    const ServerProcess server = Start({"--verifier", "/bin/false"});
    for (int i = 0; i < 2; ++i) {
        const auto answer =
            server.Post(RunBody("Ann", kAnnKey, Encoded(HonestRun("endless-6").replay)));
        // Both posts must give the same refusal, so the second run found a working slot rather
        // than a hang or another error.
        EXPECT_EQ(answer.status, 422) << answer.body;
        EXPECT_NE(answer.body.value("error", "").find("stopped the verifier"), std::string::npos);
    }
    // The server itself stays up.
    EXPECT_EQ(server.Get("/api/v1/health").status, 200);
}

TEST_F(Server, TooManyRunsFromOneAddressOrKeyWait) {
    {
        // The inner block stops this server before the second one starts.
        const ServerProcess server = Start({"--runs-per-minute", "2"});
        const std::string body = RunBody("Ann", kAnnKey, Encoded(std::string("x")));
        // "x" is not a replay and is refused with 422, yet it still counts against the limit.
        EXPECT_EQ(server.Post(body).status, 422);
        EXPECT_EQ(server.Post(body).status, 422);
        const auto third = server.Post(body);
        EXPECT_EQ(third.status, 429) << third.body;
        const auto wait = third.headers.find("Retry-After");
        ASSERT_NE(wait, third.headers.end());
        // Two runs per minute means one run every 30 s, which is the wait the server reports.
        EXPECT_EQ(wait->second, "30");
    }
    const ServerProcess server = Start({"--runs-per-hour", "1"});
    EXPECT_EQ(server.Post(RunBody("Ann", kAnnKey, Encoded(std::string("x")))).status, 422);
    EXPECT_EQ(server.Post(RunBody("Ann", kAnnKey, Encoded(std::string("y")))).status, 429);
    // Bob posts from the same loopback address and is not held back, so the hourly bucket here is
    // not shared by address.
    EXPECT_EQ(server.Post(RunBody("Bob", kBobKey, Encoded(std::string("y")))).status, 422);
}

TEST_F(Server, HideTakesARunOffTheBoardsFromTheCommandLine) {
    const std::string id = [&] {
        // The lambda's scope stops this server before the command-line hide runs on the same file.
        const ServerProcess server = Start({});
        return server.Post(RunBody("Ann", kAnnKey, Encoded(HonestRun("endless-6").replay)))
            .body.value("id", "");
    }();
    ASSERT_EQ(id.size(), 16u);
    const std::string hide = std::string(POKOTAN_SERVER) + " --database " + address + " hide ";
    // hide exits with 0 when it finds the run and with non-zero for an unknown target.
    EXPECT_EQ(std::system((hide + id + " >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((hide + "nobody 2>/dev/null").c_str()), 0);
    const ServerProcess server = Start({});
    // A new server reads the same database and no longer shows the hidden run.
    EXPECT_TRUE(server.Get("/api/v1/boards/endless").body["runs"].empty());
}

TEST_F(Server, ServesThePageWithItsHeadersAndTheApiToNamedOriginsOnly) {
    const fs::path page = TempFolder() / "page";
    fs::create_directories(page);
    std::ofstream(page / "index.html") << std::string(2000, 'a');
    std::ofstream(page / "game.wasm") << std::string(3000, 'w');
    // secret.txt sits beside the page folder, not in it, so serving it would mean leaving the
    // folder.
    std::ofstream(TempFolder() / "secret.txt") << "no";
    const ServerProcess server =
        Start({"--page", page.string(), "--allow-origin", "https://friend.example"});
    auto client = server.Client();
    const auto index = client.Get("/", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    // The client asked for gzip and unpacks it itself, so the body comes back as the original 2000
    // bytes.
    EXPECT_EQ(index->body, std::string(2000, 'a'));  // unpacked by the client
    EXPECT_EQ(index->get_header_value("Cache-Control"), "no-cache");
    const std::string etag = index->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    httplib::Client raw("127.0.0.1", server.port());
    // Decompression is off, so this client sees the bytes exactly as sent.
    raw.set_decompress(false);
    for (const char* file : {"/index.html", "/game.wasm"}) {
        const auto packed = raw.Get(file, {{"Accept-Encoding", "gzip"}});
        // Exactly one Content-Encoding header is expected, so the body is packed once and labelled
        // once.
        EXPECT_EQ(packed->get_header_value_count("Content-Encoding"), 1u) << file;
        EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip") << file;
        // 2000 or 3000 copies of one letter pack far below 100 bytes, which shows the body really
        // is gzip.
        EXPECT_LT(packed->body.size(), 100u) << file;
        EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding") << file;
    }
    const auto plain = raw.Get("/game.wasm");
    EXPECT_EQ(plain->body, std::string(3000, 'w'));
    // Sending back the ETag gets 304 with no body.
    EXPECT_EQ(client.Get("/", {{"If-None-Match", etag}})->status, 304);
    EXPECT_EQ(client.Get("/../secret.txt")->status, 404);
    // The percent-encoded form of .. must be refused just like the literal one.
    EXPECT_EQ(client.Get("/%2e%2e/secret.txt")->status, 404);
    const auto friendly = client.Get("/api/v1/health", {{"Origin", "https://friend.example"}});
    EXPECT_EQ(friendly->get_header_value("Access-Control-Allow-Origin"), "https://friend.example");
    const auto stranger = client.Get("/api/v1/health", {{"Origin", "https://stranger.example"}});
    // An origin not on the list gets no CORS header at all.
    EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
    const auto preflight = client.Options("/api/v1/runs", {{"Origin", "https://friend.example"}});
    // The preflight is answered with 204 and must list POST among its allowed methods.
    EXPECT_EQ(preflight->status, 204);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
}

}  // namespace
