#include "actors/zenta.h"

#include <cmath>
#include <memory>

#include "actors/displays.h"
#include "actors/effects.h"
#include "actors/hit_flash.h"
#include "actors/you.h"
#include "common/assists.h"
#include "common/handles.h"
#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "platform/audio.h"
#include "stage/map_loader.h"
#include "stage/tilemap.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr double kFastRunDistance = 20000;
constexpr double kGravity = 0.5;
constexpr double kJumpSpeed = -12.0;
constexpr double kCatchGap = 32;  // the rival this close behind catches the player
constexpr int kCountdownFrames = 120;
constexpr int kCountdownBeeps[] = {30, 60, 90};
constexpr int kHitProtectionFrames = 100;
constexpr int kSteadyBlink = 150;

// A slide lasts 45 frames at speed 1.0 (fewer when faster) with a low, wide box, then a
// cool-down of 10 frames (fewer when faster) in which no new slide starts. slideState counts
// the slide from 2, then the cool-down from 100.
constexpr int kSlideFrames = 45;
constexpr int kSlideCoolDownFrames = 10;
constexpr int kSlideEnd = 100;
constexpr HitBox kStandingBox = {-10, 10, -26, 34};
constexpr HitBox kSlidingBox = {-24, 24, 16, 32};

// The character's feet stand on the bottom edge of its spawn cell.
constexpr double kHalfWidth = 16;
constexpr double kHalfHeight = 36;

// Speed steps of 0.1: in the courses every 100 pixels up to 2.0, in the endless mode every
// 1000 up to 3.0.
struct SpeedSteps {
    double cap;
    double threshold;
};
SpeedSteps SpeedStepsOfMode() {
    return gameMode == kModeEndless ? SpeedSteps{3.0, 1000} : SpeedSteps{2.0, 100};
}

int T(double v) { return static_cast<int>(v); }

void SetBox(C_obj& o, const HitBox& box) {
    o.clearHitBoxes();
    o.addHitBox(box.x1, box.y1, box.x2, box.y2);
}

}  // namespace

C_zenta::C_zenta(double spawnX, double spawnY) {
    x = spawnX;
    y = (std::floor(spawnY / kCellSize) + 1) * kCellSize - kHalfHeight;
    dir = 1.0;
    halfW = kHalfWidth;
    halfH = kHalfHeight;
    landMargin = 3.0;
    drawOrder = kDrawPlayer;
    hp = 128;
    name = "zenta";
    SetBox(*this, kStandingBox);
    angle = 0.0;
    createCompanions();
    playState = kPlayCountdown;
}

void C_zenta::createCompanions() {
    if (gameMode == kModeEndless) PushObject(std::make_unique<C_life>());
    PushObject(std::make_unique<C_score>());
    PushObject(std::make_unique<C_hefect>(kScreenCentreX, kScreenCentreY, C_hefect::kCountdown));
    if (gameMode != kModeEndless) PushObject(std::make_unique<C_you>());
}

// Each block looks at playState as it is when the block begins, so a block that changes it
// lets the next one run in the same frame.
void C_zenta::update() {
    if (playState == kPlayCountdown) countDown();
    if (playState == kPlayRunning) run();
    if (playState == kPlayOver || playState == kPlayGoal) finish();
}

void C_zenta::countDown() {
    ++countdown;
    graph = charaHandles[chara_cell::kPlayerWaiting];
    for (const int beep : kCountdownBeeps) {
        if (countdown == beep) PlaySe(seDo);
    }
    if (countdown >= kCountdownFrames) {
        PlaySe(seSo);
        playState = kPlayRunning;
    }
}

void C_zenta::run() {
    if (runDistance < kFastRunDistance) {
        setAnimation(chara_cell::kPlayerRunFirst, chara_cell::kPlayerRunLast, 5, kAnimPingPong);
    } else {
        setAnimation(chara_cell::kPlayerFastRunFirst, chara_cell::kPlayerFastRunLast, 5,
                     kAnimPingPong);
    }
    if (runDistance < kMaxRunDistance) runDistance += gameSpeed;
    stepSpeed();
    if (IsCourseMode()) checkCourse();
    blink();
    PushOutOfWalls(*this);
    fallAndMove();
    if (GroundCheck(*this)) land();
    slide();
    showCel();
    pause();
}

void C_zenta::stepSpeed() {
    const SpeedSteps steps = SpeedStepsOfMode();
    if (gameSpeed >= steps.cap) return;
    speedAccum += gameSpeed;
    if (speedAccum > steps.threshold) {
        gameSpeed += 0.1;
        if (gameSpeed >= steps.cap) gameSpeed = steps.cap;
        speedAccum = 0;
    }
}

// Caught by the rival, the goal, and the clock of a course.
void C_zenta::checkCourse() {
    if (runDistance <= rivalDistance + kCatchGap) playState = kPlayOver;
    if (goalShown == 0 && runDistance >= kCourseLength[gameMode]) {
        PushObject(std::make_unique<C_hefect>(kOffScreenRightX, C_hefect::kGoalY, C_hefect::kGoal));
        goalShown = 1;
    }
    if (runTime < kMaxRunTime) {
        runTime += kFrameMilliseconds;
        if (runTime >= kMaxRunTime) runTime = kMaxRunTime;
    }
}

// The character's picture, and for a moment after a hit the impact where the thing met it. The
// blink after a hit waits for the impact to fade: while it shows, the character is drawn whole
// whatever its alpha. Drawing only: both are read from the protection time left, and the
// alpha the blink steps is left as it is.
void C_zenta::draw() {
    const int sinceHit = damageTimer > 0 ? kHitProtectionFrames - damageTimer : kHitFlashFrames;
    // Caught in the air, the cat is dazed at once, not when it lands.
    const int picture = playState == kPlayOver ? charaHandles[chara_cell::kPlayerCaught] : graph;
    // With reduced flashing the cat shows half see-through instead of blinking ten times a
    // second.
    const int blinking = runAssists.reducedFlashing && damageTimer > 0 ? kSteadyBlink : alpha;
    drawPicture(picture, sinceHit < kHitFlashFrames ? 255 : blinking);
    DrawHitFlash(*this, touchX, touchY, sinceHit);
}

// After a hit the character blinks while it cannot be hurt.
void C_zenta::blink() {
    if (damageTimer <= 0) return;
    if (damageTimer % 3 == 0) alpha = 255 - alpha;
    --damageTimer;
    if (damageTimer == 0) alpha = 255;
}

void C_zenta::fallAndMove() {
    if (!GroundCheck(*this)) {
        setAnimation(chara_cell::kPlayerAirFirst, chara_cell::kPlayerAirLast, 10, kAnimPingPong);
        vy += kGravity * gameSpeed;
    }
    y += vy * gameSpeed;
}

// Feet on the ground; a jump starts only on a frame on which the character stands.
void C_zenta::land() {
    standSlope = groundSlope;
    y = groundY - halfH;
    vy = 0;
    if (ButtonPressed(BUTTON_UP) && canJump) {
        standSlope = 0;
        PlaySe(seJanp);
        vy = kJumpSpeed;
    }
}

void C_zenta::slide() {
    if (ButtonPressed(BUTTON_DOWN) && GroundCheck(*this) && slideState == 0) {
        slideState = 1;
        canJump = false;
    }
    if (slideState == 1) {
        slideState = 2;
        PlaySe(seMawa);
        SetBox(*this, kSlidingBox);
    }
    if (slideState > 1 && slideState < kSlideEnd) {
        ++slideState;
        setAnimation(chara_cell::kPlayerSlideFirst, chara_cell::kPlayerSlideLast, 4, kAnimLoop);
        if (slideState >= T(kSlideFrames / gameSpeed)) {
            SetBox(*this, kStandingBox);
            canJump = true;
            slideState = kSlideEnd;
        }
    }
    if (slideState >= kSlideEnd) {
        ++slideState;
        if (slideState >= kSlideEnd - T(-kSlideCoolDownFrames / gameSpeed)) slideState = 0;
    }
}

// The pause button, or the window losing the focus: a player who went to another window is
// not watching the run. While the window stays without focus a resumed run pauses again.
void C_zenta::pause() {
    if (!ButtonPressed(BUTTON_C) && windowActive) return;
    playState = kPlayPaused;
    PlaySe(seTomar);
    if (musicHandle != -1) StopSoundMem(musicHandle);
    PushObject(std::make_unique<C_hefect>(kScreenCentreX, kScreenCentreY, C_hefect::kPauseMenu));
}

// Caught: stand dazed (falling if in the air). Goal: run off to the right.
void C_zenta::finish() {
    alpha = 255;
    if (playState == kPlayOver) {
        setAnimation(chara_cell::kPlayerCaught, chara_cell::kPlayerCaught, 10, kAnimLoop);
    } else {
        setAnimation(chara_cell::kPlayerRunFirst, chara_cell::kPlayerRunLast, 5, kAnimPingPong);
        if (x < kOffScreenRightX) x += kGroundSpeed * gameSpeed;
    }
    fallAndMove();
    if (GroundCheck(*this)) {
        standSlope = groundSlope;
        y = groundY - halfH;
        vy = 0;
    }
    showCel();
}

void C_zenta::showCel() {
    animFrame = animate();
    if (animFrame >= 0 && animFrame < kCharaCells) {
        graph = dir > 0 ? charaHandles[animFrame] : charaHandlesRev[animFrame];
    }
}

void C_zenta::setAnimation(int first, int last, int wait, int mode) {
    animFirst = first;
    animLast = last;
    animWait = wait;
    animMode = mode;
}

void C_zenta::damage(int) {
    PlaySe(seTdamage);
    damageTimer = kHitProtectionFrames;
    if (gameMode == kModeEndless) {
        if (lifeCount > 0) {
            --lifeCount;
            if (lifeCount > 0) return;
        }
        kill();
        return;
    }
    gameSpeed = 1.0;  // in the courses a hit costs speed: the rival gains
    speedAccum = 0;
}

void C_zenta::kill() {
    playState = kPlayOver;
    PushObject(std::make_unique<C_pdie>(x, y, x + touchX, y + touchY));
    state = kStateRemovalRequested;
}
