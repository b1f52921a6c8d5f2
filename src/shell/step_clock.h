// How many game steps each refresh of a web page shows. The page is drawn at the display's
// refresh; on a display of 60 Hz (within 4 %) the game takes one step a refresh, as the window
// does on a real retrace, so the ground moves the same distance at every refresh. On any other
// display, and until a second of refreshes has shown the rate, it takes a step for every 16 ms of
// the page's clock, at most a few at once.
#pragma once

#include <array>
#include <cstddef>

#include "common/loop_mode.h"

class StepClock {
  public:
    // At each refresh, with the page's clock in milliseconds: the steps to take now. A step of
    // another length than 16 ms (the speed assist's) is always kept by the clock.
    int StepsAt(double nowMs, int stepMs = kFrameMilliseconds);
    bool FollowsRefresh() const { return followsRefresh_; }

  private:
    void Watch(double intervalMs);
    int ClockSteps(double nowMs);

    static constexpr std::size_t kSample = 60;  // refreshes: about a second
    std::array<double, kSample> intervals_{};
    std::size_t seen_ = 0;  // intervals noted since the last gap
    double lastRefresh_ = -1;
    double nextStep_ = -1;  // the clock's next step, on the page's clock
    int stepMs_ = kFrameMilliseconds;
    bool followsRefresh_ = false;
};
