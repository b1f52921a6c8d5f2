#include "platform/window_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/frame.h"

namespace {

// Room left around the window for its title bar, borders and the desktop's panels, in screen
// coordinates.
constexpr int kBorderRoomX = 64;
constexpr int kBorderRoomY = 96;

// Displays between these rates show one picture per game frame of 16 ms closely enough.
constexpr int kSlowestVsyncHz = 59;
constexpr int kFastestVsyncHz = 61;

}  // namespace

WindowSize OpeningWindowSize(WindowSize usable, double pixelsPerPoint) {
    const double ratio = std::max(pixelsPerPoint, 1.0);
    const auto pixels = [ratio](int points) { return static_cast<int>(points * ratio); };
    const int byWidth = pixels(usable.width - kBorderRoomX) / kFrameWidth;
    const int byHeight = pixels(usable.height - kBorderRoomY) / kFrameHeight;
    const int scale = std::max(1, std::min(byWidth, byHeight));
    const auto points = [ratio](int size) { return static_cast<int>(std::ceil(size / ratio)); };
    return {points(kFrameWidth * scale), points(kFrameHeight * scale)};
}

FrameRect PresentRect(int outputWidth, int outputHeight) {
    const int whole = std::min(outputWidth / kFrameWidth, outputHeight / kFrameHeight);
    int width = kFrameWidth * whole;
    int height = kFrameHeight * whole;
    if (whole < 1) {
        const double fit = std::min(static_cast<double>(outputWidth) / kFrameWidth,
                                    static_cast<double>(outputHeight) / kFrameHeight);
        width = static_cast<int>(kFrameWidth * fit);
        height = static_cast<int>(kFrameHeight * fit);
    }
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

bool VsyncPacesAt(int refreshHz) {
    return refreshHz >= kSlowestVsyncHz && refreshHz <= kFastestVsyncHz;
}

std::int64_t NextFlipDeadline(std::int64_t deadline, std::int64_t waitEnded, bool metDeadline,
                              int intervalMs) {
    return metDeadline ? deadline + intervalMs : waitEnded + 1 + intervalMs;
}

double InputLeadMs(std::span<const double> recentWorkMs, int intervalMs) {
    constexpr double kWakeMarginMs = 1.25;  // a sleep wakes up to half a millisecond late
    constexpr double kShortestLeadMs = 2.0;
    const double longest =
        recentWorkMs.empty() ? 0.0 : *std::max_element(recentWorkMs.begin(), recentWorkMs.end());
    return std::clamp(longest + kWakeMarginMs, kShortestLeadMs, static_cast<double>(intervalMs));
}

double MiddleOf(std::span<const double> values) {
    if (values.empty()) return 0.0;
    std::vector<double> sorted(values.begin(), values.end());
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

bool RetraceKeepsPace(std::span<const double> flipIntervalsMs, int refreshHz, double tolerance) {
    if (flipIntervalsMs.empty() || refreshHz <= 0) return false;
    const double period = 1000.0 / refreshHz;
    return std::abs(MiddleOf(flipIntervalsMs) - period) <= tolerance * period;
}

bool StepUnseen(StepCatchUp& clock, double nowMs, double stepMs) {
    if (clock.from < 0) {
        clock.from = nowMs;
        clock.steps = 0;
    }
    ++clock.steps;
    const bool behind = nowMs - clock.from >= static_cast<double>(clock.steps) * stepMs;
    if (behind && clock.unseen < kMostUnseenSteps) {
        ++clock.unseen;
        return true;
    }
    if (behind) clock.from = nowMs - static_cast<double>(clock.steps - 1) * stepMs;
    clock.unseen = 0;
    return false;
}
