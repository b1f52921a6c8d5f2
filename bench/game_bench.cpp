// pokotan-bench: the game's update pass and whole frame over a busy run, its map loads and its
// start-up, with Google Benchmark. The whole frame is timed side by side with plain SDL2
// painting the same recorded calls into the same kind of picture, frame by frame in turn.
//
//   pokotan-bench [--data DIR] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "busy_scene.h"
#include "draw_list_file.h"
#include "plain/plain_draw.h"
#include "platform/draw_record.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds of the whole process: unlike the clock on the wall, not stretched while other
// programs hold the processor.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The calls of every busy frame, recorded once from a pass of the scene.
const DrawList& BusyFrames() {
    static const DrawList list = [] {
        DrawList recorded;
        recorded.sheets = DrawnSheets();
        BusyScene scene;
        scene.restart();
        while (!scene.usedUp()) {
            recorded.frames.emplace_back();
            RecordDraws(&recorded.frames.back());
            scene.frame();
            RecordDraws(nullptr);
        }
        return recorded;
    }();
    return list;
}

// Ten passes of the busy stretch; each restart in between is not timed.
constexpr int kBusyIterations = BusyScene::kBusyFrames * 10;

void BM_UpdatePass(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        if (scene.usedUp()) scene.restart();
        const auto start = Clock::now();
        scene.updatePass();
        state.SetIterationTime(SecondsSince(start));
        scene.drawAndRemovalPasses();
    }
}
BENCHMARK(BM_UpdatePass)
    ->UseManualTime()
    ->Iterations(kBusyIterations)
    ->Unit(benchmark::kMicrosecond);

// Our frame i, then plain SDL2 painting frame i's calls: both see the same machine load. The
// benchmark's time is ours; the counter "plain" is the reference's time per frame.
void BM_FrameBesidePlain(benchmark::State& state) {
    const DrawList& frames = BusyFrames();
    PlainCanvas plain(frames.sheets);
    if (!plain.ok()) {
        state.SkipWithError("plain SDL2 cannot load the pictures");
        return;
    }
    BusyScene scene;
    double plainSeconds = 0;
    std::size_t index = 0;
    for (auto _ : state) {
        if (scene.usedUp()) {
            scene.restart();
            index = 0;
        }
        auto start = Clock::now();
        scene.frame();
        state.SetIterationTime(SecondsSince(start));
        start = Clock::now();
        plain.paint(frames.frames[index++]);
        plainSeconds += SecondsSince(start);
    }
    state.counters["plain"] = benchmark::Counter(plainSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameBesidePlain)
    ->UseManualTime()
    ->Iterations(kBusyIterations)
    ->Unit(benchmark::kMicrosecond);

// The objects a map creates are part of its load; they are cleared away untimed.
void BM_LoadStageMap(benchmark::State& state) {
    stageNo = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        LoadStageMap();
        state.SetIterationTime(SecondsSince(start));
        objList.clear();
    }
    state.SetLabel(CurrentStage().name);
}
BENCHMARK(BM_LoadStageMap)
    ->DenseRange(kStageTitle, kStageCong)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Every picture and sound, on a freshly set-up platform each time; last, as it tears down
// and rebuilds what the others use.
void BM_LoadAssets(benchmark::State& state) {
    double cpuSeconds = 0;
    for (auto _ : state) {
        objList.clear();
        DxLib_End();
        DxLib_Init();
        const auto start = Clock::now();
        const double cpuStart = ProcessCpuSeconds();
        LoadAssets();
        cpuSeconds += ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(SecondsSince(start));
    }
    state.counters["cpu"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadAssets)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A temporary game folder linking the data's gazo/, oto/ and csv/, so that nothing the game
// writes (its records) lands in the data folder.
class GameFolder {
  public:
    explicit GameFolder(const fs::path& data) {
        char pattern[] = "/tmp/pokotan-bench-XXXXXX";
        path_ = mkdtemp(pattern);
        for (const char* sub : {"gazo", "oto", "csv"}) {
            fs::create_directory_symlink(fs::absolute(data) / sub, path_ / sub);
        }
        fs::current_path(path_);
    }
    ~GameFolder() {
        fs::current_path("/");
        fs::remove_all(path_);
    }

  private:
    fs::path path_;
};

struct Options {
    std::string data = POKOTAN_DATA_DIR;
};

// Takes our own flags out of argv, leaving Google Benchmark's.
Options TakeOptions(int& argc, char** argv) {
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--data" && i + 1 < argc) {
            options.data = argv[++i];
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = TakeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const GameFolder folder(options.data);
    SetHeadlessMode(true);
    if (GameStart() != 0) {
        std::fprintf(stderr, "pokotan-bench: the game could not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    objList.clear();
    GameEnd();
    return 0;
}
