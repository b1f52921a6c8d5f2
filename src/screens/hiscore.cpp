#include "screens/hiscore.h"

#include <string>

#include "common/text_draw.h"
#include "common/texts.h"
#include "platform/graphics.h"
#include "records/digits.h"
#include "records/records.h"
#include "world/camera.h"

namespace {

constexpr double kTimeRows[kCourseCount] = {132, 196, 260};
constexpr double kDistanceRow = 320;
constexpr double kTimeLeft = 64;      // minutes digit at x 80
constexpr double kDistanceLeft = 32;  // first digit at x 80
constexpr int kAssistedX = 72;        // under the times
constexpr int kAssistedBelow = 15;    // from the middle of the record's row
constexpr int kTagAlpha = 215;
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

// Each on a small dark tag across the lower edge of its record's band, under the plain one.
void C_hiscore::drawAssisted() const {
    const auto mark = [](double rowY, const std::string& result) {
        const std::string words = std::string(Tr(TextId::kAssistMark)) + " " + result;
        const int top = static_cast<int>(rowY - camY) + kAssistedBelow;
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, kTagAlpha);
        DrawBox(kAssistedX - 6, top - 1, kAssistedX + TextWidth(words) + 6, top + kTextHeight,
                GetColor(36, 46, 92), 1);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        DrawGameText(kAssistedX, top, words, TextAlign::kLeft, kAssistedColour);
    };
    for (int i = 0; i < kCourseCount; ++i) {
        if (IsKeptTime(assisted_.bestTime[i])) mark(kTimeRows[i], TimeText(assisted_.bestTime[i]));
    }
    if (assisted_.bestDistance > 0)
        mark(kDistanceRow, std::to_string(assisted_.bestDistance) + " m");
}
