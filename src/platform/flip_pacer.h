// When the window mode's frames start and reach the display. Every flip is due on a deadline
// one interval after the last; a frame starts as late before it as its work allows, so that the
// keys it reads are as fresh as they can be; and a retrace that does not keep the display's
// pace hands the pacing to the timer.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class FlipPacer {
  public:
    void Start();  // the clock's zero: start-up

    // Whole milliseconds since start-up, by the performance counter. (SDL's own millisecond
    // count has a two-millisecond tick once a second, which would make a flip paced to the
    // millisecond come one millisecond late.)
    std::int64_t Milliseconds() const;

    // Before the frame reads its events and keys: sleeps until the frame must start to reach
    // the display on its deadline; with no interval it starts at once.
    void WaitForFrameStart(int intervalMs);

    // Once the window's picture is composed: sleeps to the deadline and sets the next one.
    void WaitForDeadline(int intervalMs);

    // Waiting for the retrace as well, on a display of that rate; or not.
    void RetraceOn(int refreshHz);
    void RetraceOff() { refreshHz_ = 0; }
    // After the flip's present. False once the retrace has shown that it does not keep the
    // display's pace: the caller turns it off.
    bool Presented();

  private:
    std::uint64_t Elapsed() const;  // performance counter ticks since Start
    double NowMs() const;
    std::uint64_t CounterAt(double milliseconds) const;
    bool SleepUntil(double milliseconds) const;

    std::uint64_t clockStart_ = 0;
    std::int64_t deadline_ = 0;  // milliseconds: the next flip does not come before it
    double frameStart_ = -1;     // when this frame's work began, or -1
    std::array<double, 32> recentWork_{};
    std::size_t workSeen_ = 0;

    int refreshHz_ = 0;  // waiting for the retrace of a display of this rate, or 0
    double lastPresent_ = -1;
    std::vector<double> retraceIntervals_;
};

}  // namespace platform
