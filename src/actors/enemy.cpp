#include "actors/enemy.h"

#include <memory>

#include "actors/effects.h"
#include "actors/run_state.h"
#include "platform/system.h"
#include "screens/records.h"
#include "shell/assets.h"
#include "world/hit_test.h"
#include "world/objlist.h"

namespace {

constexpr double kFastSpeed = 3.5;    // things that close in on the player
constexpr double kGroundSpeed = 3.0;  // things that keep their place on the ground
constexpr double kLaneTurnX = 384;    // the lane-changer turns once left of here
constexpr double kHighLane = 192;
constexpr double kLowLane = 288;
constexpr double kGoneX = -100;
constexpr double kSpawnX = 576;  // just beyond the right edge
constexpr int kHealingCell = 12;
constexpr int kSpawnerCell = 15;
constexpr int kSpecialAfter = 7;  // spawns before a special one can come
constexpr int kGameOverFrame = 120;
constexpr int kRetryMenuFrame = 200;
constexpr int kEndTimerStop = 300;

void AddBoxes(C_obj& thing, int kind) {
    switch (kind) {
        case C_mono::kLaneChanger: thing.addHitBox(-7, -30, 14, 30); break;
        case C_mono::kFlyer:
            thing.addHitBox(-8, -40, 25.6, 0);
            thing.addHitBox(-12, 0, 12.8, 32);
            thing.addHitBox(-20, 32, 6.4, 56);
            break;
        case C_mono::kObstacle: thing.addHitBox(-1, -20, 24, 20); break;
        case C_mono::kHealing: thing.addHitBox(-16, -16, 16, 16); break;
        default: break;
    }
}

}  // namespace

void C_enemy::kill() { state = 2; }

void C_enemy::damage(int amount) {
    hp -= amount;
    if (hp <= 0) kill();
    damageTimer = 1;
}

C_mono::C_mono(int thingKind, double startX, double startY) : kind(thingKind) {
    x = startX;
    y = startY;
    halfW = 20;
    halfH = 20;
    drawOrder = 60;
    name = "mono";
    dir = -1.0;  // faces left, towards the player
    landMargin = 1.0;
    hp = 10;
    laneDone = 0;
    AddBoxes(*this, kind);
    if (kind == kLaneChanger) startLow = y >= 200 ? 1 : 0;
}

// Things freeze whenever the run is not running.
void C_mono::update() {
    if (kind == kHealing) {
        graph = smallHandles[kHealingCell];
    } else if (kind >= 0 && kind < kEnemyCells) {
        graph = enemyHandles[kind];
    }
    if (playState != kPlayRunning) return;
    if (kind == kLaneChanger || kind == kFlyer || kind == kObstacle) ContactPlayer(*this);
    move();
    if (x < kGoneX) kill();
}

void C_mono::move() {
    switch (kind) {
        case kLaneChanger: {
            const double step = gameSpeed * kFastSpeed;
            x -= step;
            if (x < kLaneTurnX && laneDone == 0) changeLane(step);
            break;
        }
        case kFlyer: x -= gameSpeed * kFastSpeed; break;
        case kObstacle: x -= gameSpeed * kGroundSpeed; break;
        case kHealing:
            x -= gameSpeed * kGroundSpeed;
            heal();
            break;
        default: break;
    }
}

void C_mono::changeLane(double step) {
    if (startLow == 0) {
        y += step;
        if (y >= kLowLane) {
            y = kLowLane;
            laneDone = 1;
        }
    } else {
        y -= step;
        if (y <= kHighLane) {
            y = kHighLane;
            laneDone = 1;
        }
    }
}

void C_mono::heal() {
    for (C_obj* o : objList) {
        if (o->state != 1 || o->name != "zenta" || !HitTest(*o, *this)) continue;
        if (lifeCount < 3) ++lifeCount;
        PlaySe(seAito);
        kill();
    }
}

C_monoMan::C_monoMan(double startX, double startY) {
    x = startX;
    y = startY;
    drawOrder = 40;
    name = "monoMan";
}

void C_monoMan::update() {
    graph = smallHandles[kSpawnerCell];
    if (playState == kPlayRunning) spawn();
    if (playState == kPlayOver) endRun();
}

// A thing every trunc(100 / gameSpeed) running frames.
void C_monoMan::spawn() {
    ++spawnTimer;
    if (spawnTimer < static_cast<int>(100.0 / gameSpeed)) return;
    ++spawnCount;
    int kind = chooseKind();
    if (gameMode == 0) kind = 1 + GetRand(1);  // the first course has flyers and obstacles only
    const double lane = chooseLane(kind);
    PushObjectBack(std::make_unique<C_mono>(kind, kSpawnX, lane));
    spawnTimer = 0;
}

// From the seventh spawn on, one chance in three of a special one: a lane-changer, and in the
// endless mode every other special one is a healing item.
int C_monoMan::chooseKind() {
    if (spawnCount >= kSpecialAfter && GetRand(5) <= 1) {
        spawnCount = 0;
        if (specialToggle == 0) {
            specialToggle = 1;
            return C_mono::kLaneChanger;
        }
        specialToggle = 0;
        return gameMode == kModeEndless ? C_mono::kHealing : C_mono::kLaneChanger;
    }
    return 1 + GetRand(1);
}

double C_monoMan::chooseLane(int kind) const {
    switch (kind) {
        case C_mono::kLaneChanger:
            if (gameMode == 1) return kLowLane;
            return GetRand(1) != 0 ? kLowLane : kHighLane;
        case C_mono::kFlyer: return 212;
        case C_mono::kObstacle: return 293;
        default: return 160;
    }
}

// The game-over picture, the endless score, then the retry menu.
void C_monoMan::endRun() {
    if (endTimer >= kEndTimerStop) return;
    ++endTimer;
    if (endTimer == kGameOverFrame) {
        PushObject(std::make_unique<C_hefect>(256, 192, C_hefect::kGameOver));
        if (gameMode == kModeEndless) {
            const int score = static_cast<int>(runDistance / 20.0);
            if (score > bestDistance) bestDistance = score;
            WriteSaveFile();
        }
    }
    if (endTimer == kRetryMenuFrame) {
        PushObject(std::make_unique<C_hefect>(256, 192, C_hefect::kRetryMenu));
    }
}
