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

constexpr int kBarLeft = 28;
constexpr int kBarRight = 484;
constexpr int kBarY = 7;
constexpr double kRunnerScale = 0.22;  // a cat's 96-pixel cell as a 21-pixel icon
constexpr double kFlagScale = 0.2;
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

void DrawCourseProgress() {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 150);
    DrawBox(kBarLeft, kBarY - 2, kBarRight, kBarY + 2, GetColor(58, 40, 52), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawBox(kBarLeft, kBarY - 1, static_cast<int>(Along(runDistance)), kBarY + 1,
            GetColor(255, 214, 70), 1);
    Icon(kBarRight, enemyHandles[enemy_cell::kGoalComing], kFlagScale);
    Icon(Along(rivalDistance), charaHandles[chara_cell::kRivalRunFirst], kRunnerScale);
    Icon(Along(runDistance), charaHandles[chara_cell::kPlayerRunFirst], kRunnerScale);
}

void DrawBestTime(int x, int y) {
    const int best = bestTime[gameMode];
    const std::string time = best >= kMaxRunTime ? "-:--.---" : TimeText(best);
    DrawGameText(x, y, std::string(Tr(TextId::kBest)) + " " + time, TextAlign::kLeft, kBestColour);
}
