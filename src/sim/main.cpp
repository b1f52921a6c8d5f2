// pokotan-sim: runs the real game headless, with scripted buttons, a frame trace and
// screenshots. Two runs with the same seed, input and files give the same trace.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/loop_mode.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/frame_loop.h"
#include "sim/input_script.h"
#include "sim/trace.h"

namespace {

// The text --help prints to standard output.
constexpr const char* kUsage =
    "usage: pokotan-sim [--frames N] [--seed S] [--input FILE] [--trace FILE]\n"
    "                   [--shot N:FILE.png]... [--no-draw] [--help]\n"
    "       pokotan-sim --replay FILE [--frames N] [--trace FILE] [--shot N:FILE.png]...\n"
    "Runs the game headless in the current folder (which holds gazo/, oto/, csv/).\n"
    "  --frames N        stop after N frames (default 600), or when the game ends\n"
    "  --seed S          seed of the random numbers (default 1)\n"
    "  --input FILE      scripted buttons, one 'FRAME down|up|tap KEY' a line; KEY is\n"
    "                    LEFT RIGHT UP DOWN Z X C A ESCAPE, key:N (scan code) or pad:N (bit);\n"
    "                    'FRAME focus-lost' and 'FRAME focus-gained': the window loses the\n"
    "                    keyboard focus to another window, or gets it back\n"
    "  --trace FILE      one JSON line per frame: state, objects, sounds, log\n"
    "  --shot N:FILE.png the picture of frame N\n"
    "  --no-draw         the rules alone: no pictures or sounds are decoded and nothing\n"
    "                    is drawn (the trace is the same; no --shot)\n"
    "  --replay FILE     play a replay the game kept: from the frame its run started at, for\n"
    "                    its frames (or N), with the frames numbered as in the run that made\n"
    "                    it, so that the two traces can be compared line by line\n";

// A picture to save: the frame it is taken at and the file it goes to.
struct Shot {
    int frame;
    std::string path;
};

struct Options {
    // Left empty unless --frames is given, so that Run can fall back to 600 or to the replay's own
    // length.
    std::optional<int> frames;  // 600 by default, a replay's own frames with a replay
    unsigned seed = 1;
    std::string inputPath;
    std::string replayPath;
    std::string tracePath;
    std::vector<Shot> shots;
    bool draw = true;
    bool help = false;
};

// The value must fill the whole text and lie within low..high; stoll throws on text that is not a
// number or does not fit, and that is caught here as a failure.
std::optional<long long> Integer(const std::string& text, long long low, long long high) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size() && value >= low && value <= high) return value;
    } catch (...) {
    }
    return std::nullopt;
}

// Splits at the first colon, so the path may hold further colons; "12:" and ":a.png" are refused.
std::optional<Shot> ParseShot(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    const auto frame = Integer(text.substr(0, colon), 1, 1LL << 30);
    if (!frame) return std::nullopt;
    return Shot{static_cast<int>(*frame), text.substr(colon + 1)};
}

// Fills `options`; on a bad argument returns its one-line message.
std::optional<std::string> ParseArguments(int argc, char** argv, Options& options) {
    // The two flags that take no value are handled first; every other flag takes the next
    // argument, so any such flag given last, even an unknown one, is reported as missing its
    // value.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        if (flag == "--no-draw") {
            options.draw = false;
            continue;
        }
        if (i + 1 >= argc) return "missing value after " + flag;
        const std::string value = argv[++i];
        if (flag == "--frames") {
            // Zero is allowed: the run then starts the game and ends it without a frame.
            const auto frames = Integer(value, 0, 1LL << 30);
            if (!frames) return "--frames needs a number of frames, got '" + value + "'";
            options.frames = static_cast<int>(*frames);
        } else if (flag == "--seed") {
            // The seed covers the whole range of a 32-bit unsigned value.
            const auto seed = Integer(value, 0, 0xffffffffLL);
            if (!seed) return "--seed needs a number 0..4294967295, got '" + value + "'";
            options.seed = static_cast<unsigned>(*seed);
        } else if (flag == "--input") {
            options.inputPath = value;
        } else if (flag == "--replay") {
            options.replayPath = value;
        } else if (flag == "--trace") {
            options.tracePath = value;
        } else if (flag == "--shot") {
            const auto shot = ParseShot(value);
            if (!shot) return "--shot needs FRAME:FILE.png, got '" + value + "'";
            options.shots.push_back(*shot);
        } else {
            return "unknown argument '" + flag + "'";
        }
    }
    if (!options.replayPath.empty() && !options.inputPath.empty())
        return "--replay and --input cannot go together: the replay has its own input";
    if (!options.draw && !options.shots.empty())
        return "--shot needs the pictures: it cannot go with --no-draw";
    return std::nullopt;
}

std::optional<InputScript> ReadScript(const std::string& path, std::string& error) {
    if (path.empty()) return InputScript::Parse("", error);
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the input file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto script = InputScript::Parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

// Argument and file problems exit with 2, apart from the 1 Run returns when the game cannot start.
int Fail(const std::string& message) {
    std::fprintf(stderr, "pokotan-sim: %s\n", message.c_str());
    return 2;
}

// Several shots may share a frame; a file that cannot be written is reported and the run goes on.
void SaveShots(const std::vector<Shot>& shots, int frame) {
    for (const Shot& shot : shots) {
        if (shot.frame == frame && !HeadlessSavePng(shot.path)) {
            std::fprintf(stderr, "pokotan-sim: cannot write %s\n", shot.path.c_str());
        }
    }
}

// The frames to run: their first number and how many.
struct Span {
    // Without a replay the frames are numbered from 1 and 600 are run.
    int first = 1;
    int count = 600;
};

int Run(const Options& options, InputScript& script, const std::optional<Replay>& replay) {
    std::FILE* trace = nullptr;
    // The trace file is opened before the game starts, so a bad path fails before any work is
    // done.
    if (!options.tracePath.empty() && !(trace = std::fopen(options.tracePath.c_str(), "w"))) {
        return Fail("cannot write the trace file " + options.tracePath);
    }
    FrameTrace frames;
    if (options.draw) {
        SetHeadlessMode(true);
    } else {
        SetRulesOnlyMode();
    }
    // The mode, the seed and both listeners are set before GameStart, so anything the start itself
    // does happens under them.
    SRand(options.seed);
    SetSoundStartListener([&frames](int handle) { frames.soundStarted(handle); });
    SetLogListener([&frames](const std::string& text) { frames.logged(text); });
    if (GameStart() != 0) {
        if (trace) std::fclose(trace);
        std::fprintf(stderr, "pokotan-sim: the game could not start\n");
        return 1;
    }
    frames.nameHandles();
    Span span;
    if (replay) {
        WatchReplay(*replay);
        // With a replay, the numbering starts at the frame the run began at: a replay with
        // startFrame 240 and 1000 inputs runs frames 240..1239.
        span = {static_cast<int>(replay->startFrame), static_cast<int>(replay->inputs.size())};
    }
    // --frames replaces either default count.
    span.count = options.frames.value_or(span.count);
    for (int frame = span.first; frame < span.first + span.count; ++frame) {
        // The script is always asked for frames from 1, whatever the first frame's number; with a
        // replay the script is empty, because --input is refused alongside it.
        const InputFrame input = script.next(frame - span.first + 1);
        HeadlessSetKeyboard(input.keys);
        HeadlessSetJoypad(input.pad);
        HeadlessSetWindowActive(input.focused);
        // Every frame advances the clock by exactly kFrameMilliseconds before it runs, so a run's
        // timing does not depend on real time.
        HeadlessAdvanceClock(kFrameMilliseconds);
        const bool going = RunFrame();
        // The trace line and shots come before the check, so the frame in which the game ends is
        // still recorded.
        if (trace) frames.write(trace, frame);
        SaveShots(options.shots, frame);
        if (!going) break;
    }
    GameEnd();
    if (trace) std::fclose(trace);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are checked before --help is looked at, so --help next to a bad argument still
    // fails.
    if (const auto problem = ParseArguments(argc, argv, options)) return Fail(*problem);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string error;
    auto script = ReadScript(options.inputPath, error);
    if (!script) return Fail(error);
    ReplayRead replay;
    // A replay file is read only when --replay names one; a file that cannot be read ends the
    // program with the reason.
    if (!options.replayPath.empty() && !(replay = ReadReplayFile(options.replayPath)).replay)
        return Fail("cannot play " + options.replayPath + ": " + replay.problem);
    return Run(options, *script, replay.replay);
}
