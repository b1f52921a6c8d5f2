#include "actors/enemy.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>

#include "actors/effects.h"
#include "common/assists.h"
#include "common/handles.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "platform/system.h"
#include "records/assisted_records.h"
#include "records/records.h"
#include "world/draw_order.h"
#include "world/hit_test.h"
#include "world/objlist.h"

namespace {

constexpr double kFastPace = 3.5;   // things that close in on the player
constexpr double kLaneTurnX = 384;  // the lane-changer turns once left of here
constexpr double kHighLane = 192;
constexpr double kLowLane = 288;
constexpr double kChosenLane = -1;  // the spawner picks the high or the low lane
constexpr double kGoneX = -100;
constexpr int kSpecialAfter = 7;   // spawns before a special one can come
constexpr int kSpawnFrames = 100;  // at gameSpeed 1: a thing every 100 running frames
constexpr int kGameOverFrame = 120;
constexpr int kRetryMenuFrame = 200;
constexpr int kEndTimerStop = 300;

enum class Contact { kHurts, kHeals };

// How a thing moves on the screen, drawn only: the cells it shows in turn (the first is its
// picture), for so many frames each, and how far it bobs up and down, over how many frames.
struct Motion {
    std::array<int, 4> cells;
    int framesPerCell;
    double bob;  // pixels up and down from its place
    int bobFrames;
};

// Each kind of thing: its size against the tile map, its hit points and its place in the
// drawing, where it travels, how fast, its contact boxes (for a thing facing right), its picture
// and what touching the player does, and how it moves on the screen.
struct ThingInfo {
    ThingKind kind;
    double halfW;
    double halfH;
    int hp;
    int drawOrder;
    double lane;  // y at which the spawner makes it
    double pace;  // pixels a frame at gameSpeed 1
    bool changesLane;
    std::array<HitBox, 3> boxes;
    int boxCount;
    const int* sheet;
    int cell;
    Contact contact;
    Motion motion;
};

constexpr HitBox Box(double left, double top, double right, double bottom) {
    return {left, right, top, bottom};
}

// One row a kind, in the order of ThingKind. The ghost floats with its hem rippling, the crow
// beats its wings, the hedgehog stamps on the spot, the fish bobs.
constexpr std::array<ThingInfo, 4> kThings = {{
    {.kind = ThingKind::kLaneChanger,
     .halfW = 20,
     .halfH = 20,
     .hp = 10,
     .drawOrder = kDrawThings,
     .lane = kChosenLane,
     .pace = kFastPace,
     .changesLane = true,
     .boxes = {Box(-7, -30, 14, 30)},
     .boxCount = 1,
     .sheet = enemyHandles,
     .cell = enemy_cell::kGhost,
     .contact = Contact::kHurts,
     .motion = {.cells = {enemy_cell::kGhost, enemy_cell::kGhostHem, enemy_cell::kGhostHem + 1,
                          enemy_cell::kGhostHem},
                .framesPerCell = 8,
                .bob = 3,
                .bobFrames = 64}},
    {.kind = ThingKind::kFlyer,
     .halfW = 20,
     .halfH = 20,
     .hp = 10,
     .drawOrder = kDrawThings,
     .lane = 212,
     .pace = kFastPace,
     .changesLane = false,
     .boxes = {Box(-8, -40, 25.6, 0), Box(-12, 0, 12.8, 32), Box(-20, 32, 6.4, 56)},
     .boxCount = 3,
     .sheet = enemyHandles,
     .cell = enemy_cell::kCrow,
     .contact = Contact::kHurts,
     .motion = {.cells = {enemy_cell::kCrow, enemy_cell::kCrowWings, enemy_cell::kCrow,
                          enemy_cell::kCrowWings + 1},
                .framesPerCell = 4,
                .bob = 0,
                .bobFrames = 1}},
    {.kind = ThingKind::kObstacle,
     .halfW = 20,
     .halfH = 20,
     .hp = 10,
     .drawOrder = kDrawThings,
     .lane = 293,
     .pace = kGroundSpeed,
     .changesLane = false,
     .boxes = {Box(-1, -20, 24, 20)},
     .boxCount = 1,
     .sheet = enemyHandles,
     .cell = enemy_cell::kHedgehog,
     .contact = Contact::kHurts,
     .motion = {.cells = {enemy_cell::kHedgehog, enemy_cell::kHedgehogSteps, enemy_cell::kHedgehog,
                          enemy_cell::kHedgehogSteps + 1},
                .framesPerCell = 6,
                .bob = 0,
                .bobFrames = 1}},
    {.kind = ThingKind::kHealing,
     .halfW = 20,
     .halfH = 20,
     .hp = 10,
     .drawOrder = kDrawThings,
     .lane = 160,
     .pace = kGroundSpeed,
     .changesLane = false,
     .boxes = {Box(-16, -16, 16, 16)},
     .boxCount = 1,
     .sheet = smallHandles,
     .cell = small_cell::kFish,
     .contact = Contact::kHeals,
     .motion = {.cells = {small_cell::kFish, small_cell::kFish, small_cell::kFish,
                          small_cell::kFish},
                .framesPerCell = 1,
                .bob = 2,
                .bobFrames = 48}},
}};

constexpr bool EachRowAtItsKindsPlace() {
    for (std::size_t i = 0; i < kThings.size(); ++i) {
        if (static_cast<std::size_t>(kThings[i].kind) != i) return false;
    }
    return true;
}
static_assert(EachRowAtItsKindsPlace(), "the rows of kThings must follow the order of ThingKind");

// Only the kinds of the table exist: any other is a mistake in the game, and stops it.
const ThingInfo& InfoOf(ThingKind kind) { return kThings.at(static_cast<std::size_t>(kind)); }

// An ordinary thing: a flyer or an obstacle.
ThingKind OrdinaryKind() { return GetRand(1) == 0 ? ThingKind::kFlyer : ThingKind::kObstacle; }

}  // namespace

void C_enemy::kill() { state = kStateRemovalRequested; }

void C_enemy::damage(int amount) {
    hp -= amount;
    if (hp <= 0) kill();
    damageTimer = 1;
}

C_mono::C_mono(ThingKind thingKind, double startX, double startY) : kind(thingKind) {
    const ThingInfo& info = InfoOf(kind);
    x = startX;
    y = startY;
    halfW = info.halfW;
    halfH = info.halfH;
    drawOrder = info.drawOrder;
    name = "mono";
    dir = -1.0;  // faces left, towards the player
    landMargin = 1.0;
    hp = info.hp;
    laneDone = 0;
    for (int i = 0; i < info.boxCount; ++i) {
        const HitBox& box = info.boxes[static_cast<std::size_t>(i)];
        addHitBox(box.x1, box.y1, box.x2, box.y2);
    }
    if (info.changesLane) startLow = y >= 200 ? 1 : 0;
}

// Things freeze whenever the run is not running. A harmful thing hurts the player it touches
// before it moves; a healing one heals after it has moved.
void C_mono::update() {
    const ThingInfo& info = InfoOf(kind);
    graph = info.sheet[info.cell];
    if (playState != kPlayRunning) return;
    if (info.contact == Contact::kHurts) ContactPlayer(*this);
    const double step = gameSpeed * info.pace;
    x -= step;
    if (info.changesLane && x < kLaneTurnX && laneDone == 0) changeLane(step);
    if (info.contact == Contact::kHeals) heal();
    if (x < kGoneX) kill();
}

// Drawing only: the thing counts the frames it has been shown, except while the run is paused,
// and picks its cell and its bob from them; after the goal or a lost run, when the rules hold
// things where they are, they go on moving there.
void C_mono::draw() {
    const Motion& motion = InfoOf(kind).motion;
    if (playState != kPlayPaused) ++shownFrames_;
    const int turn = shownFrames_ / motion.framesPerCell % static_cast<int>(motion.cells.size());
    const int cell = motion.cells[static_cast<std::size_t>(turn)];
    const double bob =
        std::round(motion.bob * std::sin(2 * std::numbers::pi * shownFrames_ / motion.bobFrames));
    drawPicture(InfoOf(kind).sheet[cell], alpha, 0.0, bob);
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
        if (o->state != kStateActive || o->name != "zenta" || !HitTest(*o, *this)) continue;
        if (lifeCount < kMaxLives) ++lifeCount;
        PlaySe(seAito);
        kill();
    }
}

C_monoMan::C_monoMan(double startX, double startY) {
    x = startX;
    y = startY;
    drawOrder = kDrawPlayer;
    name = "monoMan";
}

void C_monoMan::update() {
    graph = smallHandles[small_cell::kSpawner];
    if (playState == kPlayRunning) spawn();
    if (playState == kPlayOver) endRun();
}

// A thing every trunc(100 / gameSpeed) running frames.
void C_monoMan::spawn() {
    ++spawnTimer;
    if (spawnTimer < static_cast<int>(kSpawnFrames / gameSpeed)) return;
    ++spawnCount;
    ThingKind kind = chooseKind();
    if (gameMode == kModeShortCourse) kind = OrdinaryKind();  // flyers and obstacles only
    const double lane = chooseLane(kind);
    PushObjectBack(std::make_unique<C_mono>(kind, kOffScreenRightX, lane));
    spawnTimer = 0;
}

// From the seventh spawn on, one chance in three of a special one: a lane-changer, and in the
// endless mode every other special one is a healing item.
ThingKind C_monoMan::chooseKind() {
    if (spawnCount >= kSpecialAfter && GetRand(5) <= 1) {
        spawnCount = 0;
        if (specialToggle == 0) {
            specialToggle = 1;
            return ThingKind::kLaneChanger;
        }
        specialToggle = 0;
        return gameMode == kModeEndless ? ThingKind::kHealing : ThingKind::kLaneChanger;
    }
    return OrdinaryKind();
}

// The middle course's lane-changers always start low and rise.
double C_monoMan::chooseLane(ThingKind kind) const {
    const double lane = InfoOf(kind).lane;
    if (lane != kChosenLane) return lane;
    if (gameMode == kModeMiddleCourse) return kLowLane;
    return GetRand(1) != 0 ? kLowLane : kHighLane;
}

// The game-over picture, the endless score, then the retry menu.
void C_monoMan::endRun() {
    if (endTimer >= kEndTimerStop) return;
    ++endTimer;
    if (endTimer == kGameOverFrame) {
        PushObject(std::make_unique<C_hefect>(kScreenCentreX, kScreenCentreY, C_hefect::kGameOver));
        if (gameMode == kModeEndless) {
            const int score = ScoreOf(runDistance);
            if (runAssists.Any()) {
                KeepAssistedResult(kModeEndless, score);  // apart: datasave.dat stays as it was
            } else {
                if (score > bestDistance) bestDistance = score;
                WriteSaveFile();
            }
        }
    }
    if (endTimer == kRetryMenuFrame) {
        PushObject(
            std::make_unique<C_hefect>(kScreenCentreX, kScreenCentreY, C_hefect::kRetryMenu));
    }
}
