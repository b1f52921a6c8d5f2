// pokotan-verifier: plays replays by the game's rules alone, for the leaderboard server, which
// keeps a few of these running and hands each one replay at a time on its standard input (see
// worker.h). With replay files named, checks those instead and says what it found.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"
#include "shell/frame_loop.h"
#include "verifier/run_check.h"
#include "verifier/worker.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: pokotan-verifier [--data DIR] [--seconds N] [--memory-mb N] [REPLAY...]\n"
    "Checks that replays play to their claims by the game's rules, without pictures or sounds.\n"
    "  --data DIR      the game's data (gazo/, oto/, csv/; default: the current folder)\n"
    "  --seconds N     processor time for one replay (default 10)\n"
    "  --memory-mb N   memory for one replay (default 512; 0 no limit)\n"
    "Without REPLAY it answers the server on its standard input and output.\n";

constexpr int kDefaultMemoryMb = 512;

struct Options {
    fs::path data = ".";
    CheckLimits limits{10, std::size_t{kDefaultMemoryMb} << 20};
    std::vector<std::string> replays;
};

std::optional<int> Number(const std::string& text, int most) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= 0 && value <= most) return value;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::string> Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag.rfind("--", 0) != 0) {
            options.replays.push_back(fs::absolute(flag).string());  // read from the scratch folder
            continue;
        }
        if (i + 1 >= argc) return "missing value after " + flag;
        const std::string value = argv[++i];
        if (flag == "--data") {
            options.data = value;
        } else if (flag == "--seconds") {
            const auto seconds = Number(value, 3600);
            if (!seconds || *seconds == 0) return "--seconds needs 1..3600, got '" + value + "'";
            options.limits.seconds = *seconds;
        } else if (flag == "--memory-mb") {
            const auto megabytes = Number(value, 1 << 20);
            if (!megabytes) return "--memory-mb needs a number of megabytes, got '" + value + "'";
            options.limits.memoryBytes = std::size_t(*megabytes) << 20;
        } else {
            return "unknown argument '" + flag + "'";
        }
    }
    return std::nullopt;
}

// A folder of its own that links the game's data: whatever the game writes at its start stays
// out of the data folder, and goes with the verifier.
class Scratch {
  public:
    explicit Scratch(const fs::path& data) {
        std::error_code error;
        char pattern[] = "/tmp/pokotan-verifier-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        for (const char* part : {"gazo", "oto", "csv"})
            fs::create_directory_symlink(fs::absolute(data / part, error), folder_ / part, error);
    }
    ~Scratch() {
        std::error_code error;
        if (!folder_.empty()) fs::remove_all(folder_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
};

int CheckFiles(const Options& options) {
    int refused = 0;
    for (const std::string& path : options.replays) {
        const auto bytes = ReadSmallFile(path.c_str(), kLargestRequest);
        const std::string answer =
            bytes ? CheckInChild(*bytes, options.limits) : "refused it cannot be read\n";
        std::printf("%s: %s", path.c_str(), answer.c_str());
        refused += answer.rfind("accepted", 0) == 0 ? 0 : 1;
    }
    return refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (argc > 1 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (const auto problem = Parse(argc, argv, options)) {
        std::fprintf(stderr, "pokotan-verifier: %s\n%s", problem->c_str(), kUsage);
        return 2;
    }
    const Scratch scratch(options.data);
    std::error_code error;
    if (scratch.folder().empty() || (fs::current_path(scratch.folder(), error), error)) {
        std::fprintf(stderr, "pokotan-verifier: cannot make a folder to play in\n");
        return 1;
    }
    SetRulesOnlyMode();
    if (GameStart() != 0) {
        std::fprintf(stderr, "pokotan-verifier: the game cannot start on %s\n",
                     options.data.c_str());
        return 1;
    }
    const int status =
        options.replays.empty() ? (ServeChecks(0, 1, options.limits) ? 0 : 1) : CheckFiles(options);
    GameEnd();
    return status;
}
