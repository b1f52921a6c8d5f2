#include "actors/you.h"

#include "actors/run_state.h"
#include "shell/assets.h"

namespace {

constexpr double kStartGap = -192.0;
constexpr double kScreenX = 256;  // where the rival stands when level with the player
constexpr double kGoalRunX = 576;
constexpr int kStepFrames = 600;  // a speed step every 10 seconds of pursuit
constexpr int kSprintFrames = 3600;
constexpr int kCelWaiting = 16;

// The speed rises by 0.1 while below the course's cap (the comparison is strict).
double SpeedCap() {
    switch (gameMode) {
        case 0: return 1.75;
        case 1: return 1.9;
        case 2: return 2.0;
        default: return 0.0;
    }
}

}  // namespace

C_you::C_you() {
    rivalDistance = kStartGap;
    name = "you";
    drawOrder = 42;
    y = 280.0;
    x = 256 - (runDistance + 192);
}

void C_you::update() {
    switch (playState) {
        case kPlayCountdown: graph = charaHandles[kCelWaiting]; break;
        case kPlayRunning:
            runAnimation();
            chase();
            x = rivalDistance - runDistance + kScreenX;
            showCel();
            break;
        case kPlayGoal:
            runAnimation();
            if (x < kGoalRunX) x += gameSpeed * 3.0;  // runs on past the right edge
            showCel();
            break;
        default: break;  // paused or over: frozen
    }
}

void C_you::chase() {
    if (startDelay > 0) {
        --startDelay;
        return;
    }
    ++stepFrames;
    rivalDistance += rivalSpeed;
    if (gameMode == 1) ++chaseFrames;
    stepSpeed();
    // The second course's rival sprints after a minute of pursuit.
    if (gameMode == 1 && chaseFrames >= kSprintFrames) rivalSpeed = 2.0;
}

void C_you::stepSpeed() {
    if (stepFrames < kStepFrames) return;
    if (rivalSpeed < SpeedCap()) rivalSpeed += 0.1;
    stepFrames = 0;
}

void C_you::runAnimation() {
    animFirst = 16;
    animLast = 17;
    animWait = 5;
    animMode = kAnimLoop;
}

void C_you::showCel() {
    animFrame = animate();
    if (animFrame >= 0 && animFrame < kCharaCells) graph = charaHandles[animFrame];
}
