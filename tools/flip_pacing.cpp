// pokotan-flip-pacing: measures how evenly the window mode's flips come. It opens the game's
// window, and for each of FRAMES frames busies itself for about WORK milliseconds (varied by
// up to 40 % either way, as a game's frames vary), draws a box, flips and waits as the frame
// loop does; then it prints the statistics of the intervals between the returns of ScreenFlip,
// measured with the steady clock. The first second is left out (the window settles).
//   pokotan-flip-pacing [FRAMES] [WORK] [early]   (default 1500 frames of 3 ms)
// With "early", each frame starts right after the previous flip instead of as late as its work
// allows before the next one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "common/loop_mode.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "shell/frame_loop.h"

namespace {

constexpr int kSettleFrames = 60;

double NowMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

void Busy(double milliseconds) {
    const double end = NowMs() + milliseconds;
    while (NowMs() < end) {
    }
}

void Report(std::vector<double> intervals) {
    if (intervals.empty()) return;
    const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
    double square = 0;
    for (const double x : intervals) square += (x - mean) * (x - mean);
    std::sort(intervals.begin(), intervals.end());
    const auto at = [&](double p) {
        return intervals[static_cast<std::size_t>(p * (intervals.size() - 1))];
    };
    const auto shorter = std::count_if(intervals.begin(), intervals.end(),
                                       [](double x) { return x < kFrameMilliseconds - 0.05; });
    std::printf(
        "intervals %zu  mean %.3f ms  median %.3f  stdev %.3f  min %.3f  p1 %.3f  p99 %.3f  max "
        "%.3f  shorter than 15.95 ms: %ld\n",
        intervals.size(), mean, at(0.5), std::sqrt(square / intervals.size()), intervals.front(),
        at(0.01), at(0.99), intervals.back(), static_cast<long>(shorter));
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1500;
    const double work = argc > 2 ? std::atof(argv[2]) : 3.0;
    SetFrameInterval(kFrameMilliseconds);
    if (argc > 3 && std::string(argv[3]) == "early") SetLateInput(0);
    if (DxLib_Init() != 0 || SetDrawScreen(DX_SCREEN_BACK) != 0) return 1;
    std::vector<double> returns;
    for (int frame = 0; frame < frames && ProcessMessage() == 0; ++frame) {
        ClearDrawScreen();
        Busy(work * (0.6 + 0.8 * ((frame * 7919) % 101) / 100.0));
        DrawBox(16, 16, 16 + frame % 480, 64, GetColor(255, 160, 0), 1);
        ScreenFlip();
        if (frame >= kSettleFrames) returns.push_back(NowMs());
        const int wait = FrameWait(GetNowCount(0), lastFrameTime);
        if (wait > 0) Sleep(wait);
        lastFrameTime = GetNowCount(0);
    }
    DxLib_End();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < returns.size(); ++i)
        intervals.push_back(returns[i] - returns[i - 1]);
    Report(intervals);
    return 0;
}
