#include "screens/hiscore.h"

#include <string>

#include "common/text_draw.h"
#include "common/texts.h"
#include "records/digits.h"
#include "records/records.h"
#include "world/camera.h"

namespace {

constexpr double kTimeRows[kCourseCount] = {132, 196, 260};
constexpr double kDistanceRow = 320;
constexpr double kTimeLeft = 64;      // minutes digit at x 80
constexpr double kDistanceLeft = 32;  // first digit at x 80
constexpr int kAssistedX = 226;       // right of the times
constexpr TextColour kAssistedColour{170, 220, 255};

}  // namespace

C_hiscore::C_hiscore() : assisted_(ReadAssistedRecords()) { SetUpScreenDisplay(*this, "hiscore"); }

void C_hiscore::update() {
    KeepOnScreen(*this);
    if (hiscoreOpen == 0) state = kStateRemovalRequested;
}

void C_hiscore::draw() {
    if (bestDistance > 0) {
        DrawDistanceDigits(kDistanceLeft - camX, kDistanceRow - camY, bestDistance, scale);
    } else {
        DrawNoDistance(kDistanceLeft - camX, kDistanceRow - camY, scale);  // never run yet
    }
    for (int i = 0; i < kCourseCount; ++i) {
        const double y = kTimeRows[i] - camY;
        if (IsKeptTime(bestTime[i])) {
            DrawTimeDigits(kTimeLeft - camX, y, bestTime[i], scale);
        } else {
            DrawNoTime(kTimeLeft - camX, y, scale);  // a course not cleared yet
        }
    }
    drawAssisted();
}

void C_hiscore::drawAssisted() const {
    const auto mark = [](double rowY, const std::string& result) {
        DrawGameText(kAssistedX, static_cast<int>(rowY - camY) - kTextHeight / 2,
                     std::string(Tr(TextId::kAssistMark)) + " " + result, TextAlign::kLeft,
                     kAssistedColour);
    };
    for (int i = 0; i < kCourseCount; ++i) {
        if (IsKeptTime(assisted_.bestTime[i])) mark(kTimeRows[i], TimeText(assisted_.bestTime[i]));
    }
    if (assisted_.bestDistance > 0)
        mark(kDistanceRow, std::to_string(assisted_.bestDistance) + " m");
}
