#include "screens/hiscore.h"

#include "actors/displays.h"
#include "screens/records.h"
#include "world/camera.h"

namespace {

constexpr double kTimeRows[kCourseCount] = {132, 196, 260};
constexpr double kDistanceRow = 320;
constexpr double kTimeLeft = 64;      // minutes digit at x 80
constexpr double kDistanceLeft = 32;  // first digit at x 80

}  // namespace

C_hiscore::C_hiscore() {
    x = 200;
    y = 24;
    drawOrder = 5;
    updateOrder = 200;
    name = "hiscore";
}

void C_hiscore::update() {
    x = camX + 150;
    y = camY + 32;
    if (hiscoreOpen == 0) state = 2;
}

void C_hiscore::draw() {
    DrawDistanceDigits(kDistanceLeft - camX, kDistanceRow - camY, bestDistance, scale);
    for (int i = 0; i < kCourseCount; ++i) {
        DrawTimeDigits(kTimeLeft - camX, kTimeRows[i] - camY, bestTime[i], scale);
    }
}
