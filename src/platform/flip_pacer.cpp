#include "platform/flip_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <thread>
#include <vector>

#include "platform/window_math.h"

namespace platform {

namespace {

constexpr double kWatchMs = 1000;           // the retrace is judged over the last second
constexpr std::size_t kFewestPresents = 8;  // and never on fewer flips than these
// Once the retrace has kept its pace, only a pace further off hands it to the timer, so that a
// display near the edge does not switch back and forth.
constexpr double kLeaveTolerance = 0.06;
constexpr double kTrialEveryMs = 10000;  // on the timer, the retrace is tried again this often

std::vector<double> Intervals(const std::deque<double>& times) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
    return intervals;
}

}  // namespace

void FlipPacer::Start() {
    clockStart_ = SDL_GetPerformanceCounter();
    workSeen_ = 0;
    frameStart_ = -1;
    Restart();
}

void FlipPacer::Restart() {
    deadline_ = 0;
    steps_ = {};
    presents_.clear();
}

std::uint64_t FlipPacer::Elapsed() const { return SDL_GetPerformanceCounter() - clockStart_; }

std::int64_t FlipPacer::Milliseconds() const {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 elapsed = Elapsed();
    return static_cast<std::int64_t>(elapsed / frequency * 1000 +
                                     elapsed % frequency * 1000 / frequency);
}

double FlipPacer::NowMs() const {
    return static_cast<double>(Elapsed()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The performance counter's value at which the clock reaches `milliseconds`.
std::uint64_t FlipPacer::CounterAt(double milliseconds) const {
    const auto frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return clockStart_ + static_cast<Uint64>(std::ceil(milliseconds * frequency / 1000.0));
}

// Sleeps until the clock reaches the time. True when it woke within a millisecond of it (a
// sleep ends a little late, typically a tenth of a millisecond); false when it was already
// past or woke later than that.
bool FlipPacer::SleepUntil(double milliseconds) const {
    const Uint64 target = CounterAt(milliseconds);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= target) return false;
    std::this_thread::sleep_for(std::chrono::nanoseconds((target - now) * 1000000000 / frequency));
    return SDL_GetPerformanceCounter() < target + frequency / 1000;
}

// On the retrace a step is a refresh of the display; on the timer, the frame interval.
double FlipPacer::StepMs(int intervalMs) const {
    return onRetrace_ && displayHz_ > 0 ? 1000.0 / displayHz_ : intervalMs;
}

bool FlipPacer::BeginFrame(int intervalMs, bool lateInput) {
    const bool shown = intervalMs <= 0 || !StepUnseen(steps_, NowMs(), StepMs(intervalMs));
    if (shown && lateInput && intervalMs > 0 && deadline_ > 0) {
        const std::size_t seen = std::min(workSeen_, recentWork_.size());
        const double lead = InputLeadMs(std::span(recentWork_.data(), seen), intervalMs);
        SleepUntil(static_cast<double>(deadline_) - lead);
    }
    frameStart_ = NowMs();
    return shown;
}

void FlipPacer::WaitForDeadline(int intervalMs) {
    if (frameStart_ >= 0) {
        recentWork_[workSeen_++ % recentWork_.size()] = NowMs() - frameStart_;
        frameStart_ = -1;
    }
    if (intervalMs <= 0) return;
    const bool onTime = Milliseconds() < deadline_ && SleepUntil(static_cast<double>(deadline_));
    deadline_ = NextFlipDeadline(deadline_, Milliseconds(), onTime, intervalMs);
}

void FlipPacer::RetraceOn(int refreshHz) {
    displayHz_ = refreshHz;
    onRetrace_ = true;
    onTrial_ = true;
    retraceSince_ = NowMs();
    Restart();
}

void FlipPacer::RetraceOff() {
    displayHz_ = 0;
    onRetrace_ = false;
    Restart();
}

RetraceChange FlipPacer::Presented() {
    const double now = NowMs();
    presents_.push_back(now);
    while (presents_.front() < now - kWatchMs) presents_.pop_front();
    if (!onRetrace_) {
        const bool trial = displayHz_ > 0 && now - retraceSince_ >= kTrialEveryMs;
        if (trial) RetraceOn(displayHz_);
        return trial ? RetraceChange::kTurnOn : RetraceChange::kNone;
    }
    if (now - retraceSince_ < kWatchMs || presents_.size() < kFewestPresents)
        return RetraceChange::kNone;
    const std::vector<double> intervals = Intervals(presents_);
    if (RetraceKeepsPace(intervals, displayHz_, onTrial_ ? kRetraceTolerance : kLeaveTolerance)) {
        if (onTrial_) SDL_Log("pacing: the display's retrace (%d Hz)", displayHz_);
        onTrial_ = false;
        return RetraceChange::kNone;
    }
    // Said when a retrace that kept its pace slows, and at the first trial: not at every one.
    if (!onTrial_ || !triedBefore_) {
        SDL_Log(
            "pacing: the retrace came every %.1f ms on a display that reports %d Hz; the "
            "timer paces the frames, a frame every 16 ms",
            MiddleOf(intervals), displayHz_);
    }
    triedBefore_ = true;
    onRetrace_ = false;
    retraceSince_ = now;
    Restart();
    return RetraceChange::kTurnOff;
}

}  // namespace platform
