// The arithmetic of the window mode: how big the window opens, where the 512 x 384 frame goes
// in it, and when the flip may return. Free of SDL, so that it can be checked on its own.
#pragma once

#include <cstdint>
#include <span>

struct WindowSize {
    int width;
    int height;
};

struct FrameRect {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const FrameRect&) const = default;
};

// The window's size in screen coordinates when it opens: the frame at the largest whole
// multiple, counted in the display's pixels, that fits the usable desktop (given in screen
// coordinates) with room for the window's borders and the panels; at least 1. A high-DPI
// display has more than one pixel per screen coordinate.
WindowSize OpeningWindowSize(WindowSize usable, double pixelsPerPoint);

// Where the frame goes in a window of that many pixels: the largest whole multiple that fits,
// centred, with black bars; a window smaller than the frame gets the frame shrunk to fit.
FrameRect PresentRect(int outputWidth, int outputHeight);

// Whether waiting for the display's retrace paces the game: only on a display of about 60 Hz
// (0 means the display does not say).
bool VsyncPacesAt(int refreshHz);

// The flip returns no sooner than `intervalMs` after the previous one, at the start of a whole
// millisecond, so that the frame loop's millisecond clock sees exactly the interval. Given this
// flip's deadline, the millisecond count when its wait ended and whether the wait ended right
// at the start of the deadline's millisecond, the next flip's deadline: one interval after this
// deadline when it was met; when the frame came late or the wait woke late, one interval after
// the end of the millisecond it ended in, so that no frame is ever shorter.
std::int64_t NextFlipDeadline(std::int64_t deadline, std::int64_t waitEnded, bool metDeadline,
                              int intervalMs);

// How long before a flip's deadline the frame starts, reading the keys as late as it can: the
// longest of the recent frames' work (pumping events, the game's update and drawing, and the
// window's picture) and a margin for waking up, within 2 ms and the whole interval.
double InputLeadMs(std::span<const double> recentWorkMs, int intervalMs);

// The middle value of a set of times (the upper middle of an even count); 0 when there are
// none.
double MiddleOf(std::span<const double> values);

// Whether waiting for the retrace keeps the display's pace: the middle one of the intervals
// seen between retrace-paced flips lies within `tolerance` (4 %) of the display's period. A
// compositor that reports 60 Hz but takes a flip every 21.6 ms does not, and the timer paces
// instead.
inline constexpr double kRetraceTolerance = 0.04;
bool RetraceKeepsPace(std::span<const double> flipIntervalsMs, int refreshHz,
                      double tolerance = kRetraceTolerance);

// The game's steps keep a clock of their own, a step every `stepMs`: when a frame begins after
// the clock has run past its step's time by a whole step (the display took longer than a step to
// show the last frame), that step is taken without being shown, so that the game keeps its
// speed. After a few such steps in a row the clock lets the rest go: a display that cannot keep
// up at all slows the game rather than showing it in jumps.
struct StepCatchUp {
    double from = -1;        // when the clock started, or -1 before the first step
    std::int64_t steps = 0;  // steps counted since
    int unseen = 0;          // steps in a row taken without being shown
};
inline constexpr int kMostUnseenSteps = 5;
// Counts the step of a frame begun at `nowMs`: true when it is taken unseen.
bool StepUnseen(StepCatchUp& clock, double nowMs, double stepMs);
