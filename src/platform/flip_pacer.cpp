#include "platform/flip_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <thread>

#include "platform/window_math.h"

namespace platform {

namespace {

constexpr std::size_t kRetraceSample = 60;  // flips: about a second

}  // namespace

void FlipPacer::Start() {
    clockStart_ = SDL_GetPerformanceCounter();
    deadline_ = 0;
    workSeen_ = 0;
    frameStart_ = -1;
    lastPresent_ = -1;
    retraceIntervals_.clear();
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

void FlipPacer::WaitForFrameStart(int intervalMs) {
    if (intervalMs > 0 && deadline_ > 0) {
        const std::size_t seen = std::min(workSeen_, recentWork_.size());
        const double lead = InputLeadMs(std::span(recentWork_.data(), seen), intervalMs);
        SleepUntil(static_cast<double>(deadline_) - lead);
    }
    frameStart_ = NowMs();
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
    refreshHz_ = refreshHz;
    lastPresent_ = -1;
    retraceIntervals_.clear();
}

bool FlipPacer::Presented() {
    const double now = NowMs();
    if (refreshHz_ == 0 || retraceIntervals_.size() >= kRetraceSample) return true;
    if (lastPresent_ >= 0) retraceIntervals_.push_back(now - lastPresent_);
    lastPresent_ = now;
    if (retraceIntervals_.size() < kRetraceSample) return true;
    if (RetraceKeepsPace(retraceIntervals_, refreshHz_)) return true;
    SDL_Log(
        "pacing: the retrace came every %.1f ms on a display that reports %d Hz; the timer "
        "paces the frames from now on",
        MiddleOf(retraceIntervals_), refreshHz_);
    refreshHz_ = 0;
    return false;
}

}  // namespace platform
