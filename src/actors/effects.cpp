#include "actors/effects.h"

#include <algorithm>
#include <memory>
#include <string>

#include "actors/hit_flash.h"
#include "common/assists.h"
#include "common/handles.h"
#include "common/input.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "common/text_draw.h"
#include "common/texts.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "records/assisted_records.h"
#include "records/records.h"
#include "stage/fades.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "world/camera.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr int kCountdownPictures = 4;
constexpr int kCountdownStepFrames = 30;
constexpr int kCountdownFrames = 180;
constexpr int kGoalBannerFrame = 1;  // frames after the goal was reached
constexpr int kGoalCheerFrame = 20;
constexpr int kGoalNextFrame = 180;
constexpr int kGoalCountLimit = 300;
constexpr int kClosingCheerFrame = 30;
constexpr int kClosingCountLimit = 100;
constexpr double kBannerY = 128;
// Drawing only. The pause darkens the run behind its menu, and the menu lets the lanes show
// through.
constexpr int kPauseDimAlpha = 110;
constexpr int kPauseMenuAlpha = 210;
constexpr int kCountdownKeysY = 100;  // over the numbers, clear of the runners
constexpr int kNewRecordY = 134;      // under the banner's ribbon, over the goal's sign
constexpr TextColour kNewRecordColour{255, 214, 70};

// A course's time as its record: the plain best, or apart from it for a run with an assist.
// True when it beat the best.
bool KeepCourseTime() {
    if (runAssists.Any()) return KeepAssistedResult(gameMode, runTime);
    if (runTime >= bestTime[gameMode]) return false;
    bestTime[gameMode] = runTime;
    return true;
}

// The keys are shown in the countdown until the player has a record of any kind.
bool FirstRuns() {
    if (bestDistance > 0) return false;
    for (const int time : bestTime) {
        if (time < kMaxRunTime) return false;
    }
    return true;
}

int DrawOrderOf(int kind) {
    switch (kind) {
        case C_hefect::kPauseMenu: return kDrawMenus;
        case C_hefect::kGoal: return kDrawGoal;
        default: return kDrawEvents;
    }
}

void StopMusic() {
    if (musicHandle != -1) StopSoundMem(musicHandle);
}

void FadeTo(int stage) { PushObject(std::make_unique<C_feedout>(stage)); }

}  // namespace

C_hefect::C_hefect(double atX, double atY, int kind) : effectKind(kind) {
    x = atX;
    y = atY;
    drawOrder = DrawOrderOf(kind);
    name = "hefect";
    graph = smallHandles[small_cell::kPrompt];
}

void C_hefect::update() {
    graph = smallHandles[small_cell::kPrompt];
    switch (effectKind) {
        case kCountdown: countdown(); break;
        case kGameOver: graph = bigHandles[big_cell::kGameOver]; break;
        case kRetryMenu: retryMenu(); break;
        case kPauseMenu: pauseMenu(); break;
        case kGoal: goal(); break;
        case kClearBanner: graph = menuHandles[menu_cell::kClearBanner]; break;
        case kClosing: closing(); break;
        default: break;
    }
}

// "3", "2", "1" for half a second each, then the start sign for a second; gone after three.
void C_hefect::countdown() {
    ++effectCount;
    const int step = std::min(effectCount / kCountdownStepFrames, kCountdownPictures);
    if (step > 0) graph = enemyHandles[enemy_cell::kCountdown + step - 1];
    if (effectCount >= kCountdownFrames) state = kStateRemovalRequested;
}

void C_hefect::retryMenu() {
    graph = menuHandles[menu_cell::kRetryMenu + effectCount];
    if (effectDone) return;
    if (ButtonPressed(BUTTON_UP) && effectCount == 1) effectCount = 0;
    if (ButtonPressed(BUTTON_DOWN) && effectCount == 0) effectCount = 1;
    if (ButtonPressed(BUTTON_Z)) {
        StopMusic();
        FadeTo(effectCount == 0 ? kStageMain : kStageTitle);
        effectDone = 1;
    }
}

// Resume continues the music where the pause stopped it; restart and title fade out over the
// frozen run.
void C_hefect::pauseMenu() {
    graph = menuHandles[menu_cell::kPauseMenu + effectCount];
    if (effectDone) return;
    if (ButtonPressed(BUTTON_UP) && effectCount > 0) --effectCount;
    if (ButtonPressed(BUTTON_DOWN) && effectCount < 2) ++effectCount;
    if (!ButtonPressed(BUTTON_Z)) return;
    if (effectCount == 0) {
        if (musicHandle != -1) PlaySoundMem(musicHandle, DX_PLAYTYPE_LOOP, 0);
        playState = kPlayRunning;
    } else {
        FadeTo(effectCount == 1 ? kStageMain : kStageTitle);
    }
    effectDone = 1;
    state = kStateRemovalRequested;
}

// The goal comes in with the ground; when it reaches the middle of the screen the run is won.
void C_hefect::goal() {
    if (playState == kPlayRunning) {
        animFirst = animLast = enemy_cell::kGoalComing;
        animWait = 10;
        animMode = kAnimLoop;
        x -= gameSpeed * kGroundSpeed;
        if (x < kRunnerX) playState = kPlayGoal;
    }
    if (playState == kPlayGoal) celebrateGoal();
    animFrame = animate();
    if (animFrame >= 0 && animFrame < kEnemyCells) graph = enemyHandles[animFrame];
}

// Thunder, the banner and the record at once; cheers a moment later; then the retry menu, or
// the closing screen the first time the longest course is finished.
void C_hefect::celebrateGoal() {
    animFirst = enemy_cell::kGoalFirst;
    animLast = enemy_cell::kGoalLast;
    animWait = 3;
    animMode = kAnimLoop;
    if (effectCount < kGoalCountLimit) ++effectCount;
    if (effectCount == kGoalBannerFrame) {
        PlaySe(seThunder);
        StopMusic();
        auto banner = std::make_unique<C_hefect>(kScreenCentreX, kBannerY, kClearBanner);
        banner->newRecord = IsCourseMode() && KeepCourseTime();
        PushObject(std::move(banner));
        if (!runAssists.Any()) WriteSaveFile();  // an assisted run's record is kept apart
    } else if (effectCount == kGoalCheerFrame) {
        PlaySe(seKansei);
    } else if (effectCount == kGoalNextFrame) {
        if (gameMode == kModeLongCourse && congUnlocked == 0) {
            congUnlocked = 1;
            WriteSaveFile();
            FadeTo(kStageCong);
        } else {
            PushObject(std::make_unique<C_hefect>(kScreenCentreX, kScreenCentreY, kRetryMenu));
        }
    }
}

void C_hefect::closing() {
    if (effectCount < kClosingCountLimit) {
        ++effectCount;
        if (effectCount == kClosingCheerFrame) PlaySe(seKansei);
    }
    graph = smallHandles[small_cell::kPrompt];
    if (ButtonPressed(BUTTON_Z) && effectDone == 0) {
        FadeTo(kStageTitle);
        effectDone = 1;
    }
}

void C_hefect::draw() {
    switch (effectKind) {
        case kPauseMenu: drawPauseMenu(); return;
        case kCountdown:
            C_chara::draw();
            if (effectCount < kCountdownStepFrames * kCountdownPictures && FirstRuns())
                drawCountdownKeys();
            return;
        case kClearBanner:
            C_chara::draw();
            if (newRecord) drawNewRecord();
            return;
        default: C_chara::draw(); return;
    }
}

void C_hefect::drawPauseMenu() {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, kPauseDimAlpha);
    DrawBox(-1, -1, kScreenWidth + 1, kScreenHeight + 1, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    drawPicture(graph, std::min(alpha, kPauseMenuAlpha));
}

void C_hefect::drawCountdownKeys() const {
    const std::string keys = Tr(TextId::kCountdownKeys,
                                {KeyLabel(buttonKey[BUTTON_UP]), KeyLabel(buttonKey[BUTTON_DOWN])});
    DrawGameText(kScreenWidth / 2, kCountdownKeysY, keys, TextAlign::kCentre);
}

// Twice the size of the game's other words, on a dark band under the banner.
void C_hefect::drawNewRecord() const {
    const char* words = Tr(TextId::kNewRecord);
    const int centre = kScreenWidth / 2;
    const int half = TextWidth(words) + 14;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 170);
    DrawBox(centre - half, kNewRecordY - 4, centre + half, kNewRecordY + 2 * kTextHeight + 2,
            GetColor(58, 40, 52), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawGameText(centre, kNewRecordY, words, TextAlign::kCentre, kNewRecordColour, 255, 2);
}

C_pdie::C_pdie(double atX, double atY, double hitX, double hitY) : hitX_(hitX), hitY_(hitY) {
    x = atX;
    y = atY;
    graph = charaHandles[chara_cell::kPlayerCaught];
    drawOrder = kDrawPlayer;
    name = "pdie";
    vy = -10.0;
}

// The body jumps up, drifting left, and falls off the bottom of the screen.
void C_pdie::update() {
    x -= 2.0;
    y += vy;
    vy += 0.5;
    if (y > camY + kScreenHeight + 100 && vy > 0) state = kStateRemovalRequested;
}

// The last hit flashes where it struck, as every hit does, while the body flies off.
void C_pdie::draw() {
    C_chara::draw();
    DrawHitFlash(*this, hitX_ - x, hitY_ - y, shownFrames_);
    ++shownFrames_;
}
