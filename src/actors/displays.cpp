#include "actors/displays.h"

#include "common/handles.h"
#include "common/run_state.h"
#include "records/digits.h"
#include "world/camera.h"

namespace {

constexpr int kLifeGaugeCell = 12;  // cells 12..15 show 0..3 lives

}  // namespace

C_life::C_life() {
    x = 64;
    y = 32;
    drawOrder = 40;
    name = "life";
}

void C_life::update() {
    if (lifeCount >= -kLifeGaugeCell && lifeCount <= kMaxLives) {
        graph = enemyHandles[kLifeGaugeCell + lifeCount];
    }
}

C_score::C_score() { SetUpScreenDisplay(*this, "score"); }

void C_score::update() { KeepOnScreen(*this); }

void C_score::draw() {
    if (gameMode == kModeEndless) {
        DrawDistanceDigits(x - camX, y - camY, ScoreOf(runDistance), scale);
    } else {
        DrawTimeDigits(x - camX, y - camY, runTime, scale);
    }
}
