#include "actors/course_progress.h"

#include <algorithm>
#include <string>

#include "common/handles.h"
#include "common/run_state.h"
#include "common/sheet_cells.h"
#include "common/text_draw.h"
#include "common/texts.h"
#include "platform/graphics.h"
#include "records/digits.h"
#include "records/records.h"

namespace {

constexpr int kBarLeft = 24;
constexpr int kBarRight = 480;
constexpr int kBarY = 8;
constexpr double kRunnerScale = 0.3;  // a cat's 96-pixel cell as a 29-pixel icon
constexpr TextColour kBestColour{255, 236, 200};

double Along(double distance) {
    const double length = kCourseLength[gameMode];
    const double part = std::clamp(distance / length, 0.0, 1.0);
    return kBarLeft + part * (kBarRight - kBarLeft);
}

void Icon(double x, int handle, double scale) {
    DrawRotaGraphF(static_cast<float>(x), static_cast<float>(kBarY), scale, 0.0, handle, 1);
}

}  // namespace

// A chequered flag on its pole at the end of the bar.
void Flag() {
    const unsigned dark = GetColor(58, 40, 52);
    DrawBox(kBarRight, kBarY - 7, kBarRight + 2, kBarY + 6, dark, 1);
    DrawBox(kBarRight + 2, kBarY - 7, kBarRight + 16, kBarY + 1, dark, 1);
    for (int square = 0; square < 6; ++square) {
        const int left = kBarRight + 3 + square % 3 * 4;
        const int top = kBarY - 6 + square / 3 * 3;
        if ((square + square / 3) % 2 == 0)
            DrawBox(left, top, left + 4, top + 3, GetColor(255, 255, 255), 1);
    }
}

void DrawCourseProgress() {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160);
    DrawBox(kBarLeft - 2, kBarY - 3, kBarRight + 2, kBarY + 3, GetColor(58, 40, 52), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawBox(kBarLeft, kBarY - 1, static_cast<int>(Along(runDistance)), kBarY + 1,
            GetColor(255, 214, 70), 1);
    Flag();
    Icon(Along(rivalDistance), charaHandles[chara_cell::kRivalRunFirst], kRunnerScale);
    Icon(Along(runDistance), charaHandles[chara_cell::kPlayerRunFirst], kRunnerScale);
}

void DrawBestTime(int x, int y) {
    const int best = bestTime[gameMode];
    const std::string time = best >= kMaxRunTime ? "-:--.---" : TimeText(best);
    DrawGameText(x, y, std::string(Tr(TextId::kBest)) + " " + time, TextAlign::kLeft, kBestColour);
}
