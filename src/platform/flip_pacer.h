// When the window mode's frames start and reach the display. Every flip is due on a deadline
// one interval after the last; a frame starts as late before it as its work allows, so that the
// keys it reads are as fresh as they can be. The game's steps keep a clock of their own: when the
// display takes longer than a step to show a frame (a slow compositor, a busy machine), the steps
// the clock is ahead by are taken without being shown, so the game keeps its speed. The retrace
// is watched for the whole game: one that does not keep the display's pace hands the pacing to
// the timer, and it is tried again now and then.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <deque>

#include "platform/window_math.h"

namespace platform {

// What the window does about waiting for the display's retrace after a flip.
enum class RetraceChange { kNone, kTurnOff, kTurnOn };

class FlipPacer {
  public:
    void Start();  // the clock's zero: start-up

    // Whole milliseconds since start-up, by the performance counter. (SDL's own millisecond
    // count has a two-millisecond tick once a second, which would make a flip paced to the
    // millisecond come one millisecond late.)
    std::int64_t Milliseconds() const;

    // Before the frame reads its events and keys. True when the frame is to be shown: with late
    // input it first sleeps until the frame must start to reach the display on its deadline.
    // False when the game's steps are a step or more behind their clock (see StepUnseen): the
    // frame is taken at once and not shown.
    bool BeginFrame(int intervalMs, bool lateInput);

    // Once the window's picture is composed: sleeps to the deadline and sets the next one.
    void WaitForDeadline(int intervalMs);

    // The display's rate when it is one the retrace may pace (0: none), and whether the
    // retrace paces the flips from now on.
    void RetraceOn(int refreshHz);
    void RetraceOff();
    // After the flip's present: whether the window must now turn the retrace off (it has not
    // kept the display's pace over the last second) or on again (a trial, every ten seconds on
    // the timer, of a display that reports a rate the retrace may pace).
    RetraceChange Presented();

    // After frames that were not shown for a while (a hidden window): the clocks start afresh.
    void Restart();

  private:
    std::uint64_t Elapsed() const;  // performance counter ticks since Start
    double NowMs() const;
    std::uint64_t CounterAt(double milliseconds) const;
    bool SleepUntil(double milliseconds) const;
    double StepMs(int intervalMs) const;

    std::uint64_t clockStart_ = 0;
    std::int64_t deadline_ = 0;  // milliseconds: the next flip does not come before it
    double frameStart_ = -1;     // when this frame's work began, or -1
    std::array<double, 32> recentWork_{};
    std::size_t workSeen_ = 0;

    StepCatchUp steps_;  // the game's steps, shown or not

    int displayHz_ = 0;  // a rate the retrace may pace, or 0
    bool onRetrace_ = false;
    bool onTrial_ = false;         // the retrace's first second, since it was turned on
    bool triedBefore_ = false;     // a trial has failed: the next ones fail quietly
    double retraceSince_ = -1;     // when it was turned on, or when the timer took over
    std::deque<double> presents_;  // the times of the last second's presents
};

}  // namespace platform
