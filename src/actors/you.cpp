#include "actors/you.h"

#include "common/handles.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr double kStartGap = -192.0;
constexpr double kY = 280.0;
constexpr int kStepFrames = 600;  // a speed step every 10 seconds of pursuit
constexpr double kSprintSpeed = 2.0;
constexpr int kSprintFrames = 3600;
// The catch: the rival hugs the player from behind, drawn just in front of it so its face and
// arms show.
constexpr int kCatchDepth = kDrawPlayer - 1;

// The speed rises by 0.1 while below the course's cap (the comparison is strict).
constexpr double kSpeedCap[kCourseCount] = {1.75, 1.9, 2.0};
double SpeedCap() { return IsCourseMode() ? kSpeedCap[gameMode] : 0.0; }

}  // namespace

C_you::C_you() {
    rivalDistance = kStartGap;
    name = "you";
    drawOrder = kDrawRival;
    y = kY;
    x = kRunnerX - (runDistance - kStartGap);
}

void C_you::update() {
    switch (playState) {
        case kPlayCountdown: graph = charaHandles[chara_cell::kRivalWaiting]; break;
        case kPlayRunning:
            runAnimation();
            chase();
            x = rivalDistance - runDistance + kRunnerX;
            showCel();
            break;
        case kPlayGoal:
            runAnimation();
            if (x < kOffScreenRightX) x += gameSpeed * kGroundSpeed;  // runs on past the edge
            showCel();
            break;
        default: break;  // paused or over: frozen
    }
}

// A run that ends in a course ends with the catch. Drawing only: the rules keep the rival's
// last running picture and its place in the list.
void C_you::draw() {
    if (playState == kPlayOver) {
        // Where the caught cat is, in the air too, not on the ground under it.
        const C_obj* cat = FindObject("zenta");
        drawPicture(charaHandles[chara_cell::kRivalCatch], alpha, 0, cat ? cat->y - y : 0);
    } else {
        C_chara::draw();
    }
}

int C_you::drawDepth() const { return playState == kPlayOver ? kCatchDepth : drawOrder; }

void C_you::chase() {
    if (startDelay > 0) {
        --startDelay;
        return;
    }
    ++stepFrames;
    rivalDistance += rivalSpeed;
    if (gameMode == kModeMiddleCourse) ++chaseFrames;
    stepSpeed();
    // The middle course's rival sprints after a minute of pursuit.
    if (gameMode == kModeMiddleCourse && chaseFrames >= kSprintFrames) rivalSpeed = kSprintSpeed;
}

void C_you::stepSpeed() {
    if (stepFrames < kStepFrames) return;
    if (rivalSpeed < SpeedCap()) rivalSpeed += 0.1;
    stepFrames = 0;
}

void C_you::runAnimation() {
    animFirst = chara_cell::kRivalRunFirst;
    animLast = chara_cell::kRivalRunLast;
    animWait = 5;
    animMode = kAnimLoop;
}

void C_you::showCel() {
    animFrame = animate();
    if (animFrame >= 0 && animFrame < kCharaCells) graph = charaHandles[animFrame];
}
