// The game in a web page. The browser calls for a picture at every refresh of the display; the
// game takes one step for every 16 ms of the browser's clock, so on a 60 Hz display a step is
// sometimes doubled and on a faster one sometimes skipped, and nothing ever sleeps. After a
// long gap (a hidden tab is not refreshed) the count starts afresh rather than racing to catch
// up. The page's tests read the frame number, the state and the timings through the functions
// at the end.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/loop_mode.h"
#include "common/run_state.h"
#include "screens/records.h"
#include "shell/frame_loop.h"
#include "stage/stage_table.h"

namespace {

constexpr int kMostStepsAtOnce = 4;

struct WebLoop {
    double nextStep = -1;  // browser milliseconds at which the next step is due
    int frames = 0;        // steps taken: the frame number, as the simulator counts them
    int holdAt = 0;        // a test may hold the game at a frame to read its picture
    double firstShown = -1;
    std::vector<double> work;       // milliseconds each step took
    std::vector<double> intervals;  // milliseconds between two refreshes that showed a step
    double lastShown = -1;
};

WebLoop loop;

bool Step() {
    const double start = emscripten_get_now();
    const bool running = StepFrame();
    const double end = emscripten_get_now();
    ++loop.frames;
    if (loop.firstShown < 0) loop.firstShown = end;
    loop.work.push_back(end - start);
    return running;
}

void BrowserFrame() {
    const double now = emscripten_get_now();
    if (loop.nextStep < 0 || now - loop.nextStep > kMostStepsAtOnce * kFrameMilliseconds)
        loop.nextStep = now;
    bool stepped = false;
    while (now >= loop.nextStep && !(loop.holdAt > 0 && loop.frames >= loop.holdAt)) {
        if (!Step()) {
            emscripten_cancel_main_loop();
            GameEnd();
            return;
        }
        stepped = true;
        loop.nextStep += kFrameMilliseconds;
    }
    if (!stepped) return;
    if (loop.lastShown >= 0) loop.intervals.push_back(now - loop.lastShown);
    loop.lastShown = now;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

int main() {
    if (GameStart() != 0) return 1;
    emscripten_set_main_loop(BrowserFrame, 0, 0);
    return 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int pokotan_frame() { return loop.frames; }

// Holds the game once it has shown that frame (0: runs on).
EMSCRIPTEN_KEEPALIVE void pokotan_hold_at(int frame) { loop.holdAt = frame; }

EMSCRIPTEN_KEEPALIVE const char* pokotan_state() {
    static std::string json;
    json =
        "{\"stageNo\":" + std::to_string(stageNo) + ",\"playState\":" + std::to_string(playState) +
        ",\"gameMode\":" + std::to_string(gameMode) + ",\"loopMode\":" + std::to_string(loopMode) +
        ",\"bestDistance\":" + std::to_string(bestDistance) + ",\"bestTime\":[" +
        std::to_string(bestTime[0]) + "," + std::to_string(bestTime[1]) + "," +
        std::to_string(bestTime[2]) + "]}";
    return json.c_str();
}

// When the first frame was shown, on the page's clock; each step's work; the time between
// steps.
EMSCRIPTEN_KEEPALIVE const char* pokotan_timings() {
    static std::string json;
    json = "{\"firstShownMs\":" + std::to_string(loop.firstShown) +
           ",\"steps\":" + std::to_string(loop.frames) +
           ",\"workMeanMs\":" + std::to_string(Mean(loop.work)) +
           ",\"workP99Ms\":" + std::to_string(Percentile(loop.work, 0.99)) +
           ",\"intervalMedianMs\":" + std::to_string(Percentile(loop.intervals, 0.5)) +
           ",\"intervalP99Ms\":" + std::to_string(Percentile(loop.intervals, 0.99)) + "}";
    return json.c_str();
}

}  // extern "C"
