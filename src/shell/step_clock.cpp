#include "shell/step_clock.h"

#include <span>

#include "common/loop_mode.h"
#include "platform/window_math.h"

namespace {

constexpr int kRefreshHz = 60;
// Once the steps follow the refresh, only a rate further off hands them back to the clock, so
// that a rate near the edge does not switch at every refresh.
constexpr double kLeaveTolerance = 0.06;
// A longer pause between refreshes (a hidden tab is not refreshed, a busy page drops a few) is
// not a refresh interval; the clock starts afresh after it instead of racing to catch up.
constexpr double kLongestRefreshMs = 100;
constexpr int kMostStepsAtOnce = 4;

}  // namespace

int StepClock::StepsAt(double nowMs, int stepMs) {
    stepMs_ = stepMs;
    const double interval = lastRefresh_ < 0 ? -1 : nowMs - lastRefresh_;
    lastRefresh_ = nowMs;
    if (interval < 0 || interval > kLongestRefreshMs) {
        seen_ = 0;
        followsRefresh_ = false;
        nextStep_ = nowMs;
    } else {
        Watch(interval);
    }
    if (followsRefresh_ && stepMs_ == kFrameMilliseconds) return 1;
    return ClockSteps(nowMs);
}

// Keeps the last second of refresh intervals and decides, once it is full, whether the
// steps follow the refresh.
void StepClock::Watch(double intervalMs) {
    intervals_[seen_ % kSample] = intervalMs;
    ++seen_;
    if (seen_ < kSample) return;
    const bool follows = RetraceKeepsPace(intervals_, kRefreshHz,
                                          followsRefresh_ ? kLeaveTolerance : kRetraceTolerance);
    if (followsRefresh_ && !follows) nextStep_ = lastRefresh_;
    followsRefresh_ = follows;
}

int StepClock::ClockSteps(double nowMs) {
    int steps = 0;
    while (nowMs >= nextStep_ && steps < kMostStepsAtOnce) {
        ++steps;
        nextStep_ += stepMs_;
    }
    if (nowMs >= nextStep_) nextStep_ = nowMs + stepMs_;  // too far behind: let go
    return steps;
}
