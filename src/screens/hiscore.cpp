#include "screens/hiscore.h"

#include "records/digits.h"
#include "records/records.h"
#include "world/camera.h"

namespace {

constexpr double kTimeRows[kCourseCount] = {132, 196, 260};
constexpr double kDistanceRow = 320;
constexpr double kTimeLeft = 64;      // minutes digit at x 80
constexpr double kDistanceLeft = 32;  // first digit at x 80

}  // namespace

C_hiscore::C_hiscore() { SetUpScreenDisplay(*this, "hiscore"); }

void C_hiscore::update() {
    KeepOnScreen(*this);
    if (hiscoreOpen == 0) state = kStateRemovalRequested;
}

void C_hiscore::draw() {
    DrawDistanceDigits(kDistanceLeft - camX, kDistanceRow - camY, bestDistance, scale);
    for (int i = 0; i < kCourseCount; ++i) {
        const double y = kTimeRows[i] - camY;
        if (IsKeptTime(bestTime[i])) {
            DrawTimeDigits(kTimeLeft - camX, y, bestTime[i], scale);
        } else {
            DrawNoTime(kTimeLeft - camX, y, scale);  // a course not cleared yet
        }
    }
}
