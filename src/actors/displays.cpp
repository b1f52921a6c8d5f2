#include "actors/displays.h"

#include "actors/course_progress.h"

#include "common/handles.h"
#include "common/run_state.h"
#include "common/sheet_cells.h"
#include "platform/graphics.h"
#include "records/digits.h"
#include "world/camera.h"
#include "world/draw_order.h"

namespace {

constexpr int kBestTimeX = 314;  // beside the clock
constexpr int kBestTimeY = 22;

}  // namespace

C_life::C_life() {
    x = 64;
    y = 32;
    drawOrder = kDrawPlayer;
    name = "life";
}

void C_life::update() {
    if (lifeCount >= -enemy_cell::kLifeGauge && lifeCount <= kMaxLives) {
        graph = enemyHandles[enemy_cell::kLifeGauge + lifeCount];
    }
}

C_score::C_score() { SetUpScreenDisplay(*this, "score"); }

void C_score::update() { KeepOnScreen(*this); }

void C_score::draw() {
    if (!FrameDrawn()) return;  // its numbers and words take a frame's longest layout
    if (gameMode == kModeEndless) {
        DrawDistanceDigits(x - camX, y - camY, ScoreOf(runDistance), scale);
    } else {
        DrawTimeDigits(x - camX, y - camY, runTime, scale);
        DrawCourseProgress();
        DrawBestTime(kBestTimeX, kBestTimeY);
    }
}
