// The player, the rival, the things and their spawner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "actors/displays.h"
#include "actors/effects.h"
#include "actors/enemy.h"
#include "actors/you.h"
#include "actors/zenta.h"
#include "common/handles.h"
#include "common/input.h"
#include "common/run_state.h"
#include "platform/system.h"
#include "records/records.h"
#include "stage/map_loader.h"
#include "support/drawn_pictures.h"
#include "support/game_fixture.h"
#include "world/camera.h"

namespace {

// The run's layout: the grass line at y 320 (row 10) and the player spawned in row 9,
// column 7, at the cell's centre (240, 304), which puts its feet on the grass: y 320 - 36.
constexpr int kGroundRow = 10;
constexpr double kSpawnX = 7 * 32 + 16;
constexpr double kSpawnY = 9 * 32 + 16;
constexpr double kStandY = 320 - 36;

class PlayerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        FlatGround(kGroundRow);
    }
    // A player in the given mode, spawned where the run's map puts it, already past the
    // countdown.
    C_zenta* Spawn(int mode, bool running = true) {
        gameMode = mode;
        PushObject(std::make_unique<C_zenta>(kSpawnX, kSpawnY));
        if (running) playState = kPlayRunning;
        rivalDistance = -1e9;  // far behind unless a test says otherwise
        return FindAs<C_zenta>("zenta");
    }
    // Updates the player alone, pressing `button` in the first of the frames.
    static void Step(C_zenta* p, int frames = 1, int button = -1) {
        for (int i = 0; i < frames; ++i) {
            if (i == 0 && button >= 0) Press(static_cast<Button>(button));
            p->update();
            ReleaseAll();
        }
    }
    static int CountEffects(int kind) {
        int count = 0;
        for (C_obj* o : objList) {
            if (auto* e = dynamic_cast<C_hefect*>(o)) count += e->effectKind == kind;
        }
        return count;
    }
};

TEST_F(PlayerTest, SpawnsWithFeetOnTheCellBottomAndItsCompanions) {
    C_zenta* p = Spawn(kModeEndless, false);
    EXPECT_EQ(p->y, kStandY);
    EXPECT_EQ(playState, kPlayCountdown);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zenta", "hefect", "score", "life"}));
    objList.clear();
    Spawn(1, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zenta", "you", "hefect", "score"}));
}

TEST_F(PlayerTest, CountdownBeepsThenStarts) {
    C_zenta* p = Spawn(0, false);
    Step(p, 119);
    EXPECT_EQ(playState, kPlayCountdown);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SE_ド", "SE_ド", "SE_ド"}));
    EXPECT_EQ(runDistance, 0);
    Step(p);
    EXPECT_EQ(playState, kPlayRunning);
    EXPECT_EQ(sounds.back(), "SE_ソ");
    EXPECT_EQ(runDistance, 1);  // the run begins in the same frame
}

TEST_F(PlayerTest, FirstSpeedStepOnRunningFrame101AndExactCaps) {
    C_zenta* p = Spawn(0);
    Step(p, 100);
    EXPECT_EQ(gameSpeed, 1.0);
    Step(p);
    EXPECT_DOUBLE_EQ(gameSpeed, 1.1);
    Step(p, 3000);
    EXPECT_EQ(gameSpeed, 2.0);
    objList.clear();
    gameSpeed = 1.0;
    p = Spawn(kModeEndless);
    Step(p, 30000);
    EXPECT_EQ(gameSpeed, 3.0);
}

TEST_F(PlayerTest, HitInACourseCostsSpeedNotDistance) {
    C_zenta* p = Spawn(1);
    Step(p, 500);
    const double distance = runDistance;
    ASSERT_GT(gameSpeed, 1.0);
    p->damage(1);
    EXPECT_EQ(gameSpeed, 1.0);
    EXPECT_EQ(p->speedAccum, 0);
    EXPECT_EQ(runDistance, distance);
    EXPECT_EQ(lifeCount, 3);
    EXPECT_EQ(p->damageTimer, 100);
    EXPECT_EQ(sounds.back(), "tdamage");
}

TEST_F(PlayerTest, HitBlinksForAHundredFrames) {
    C_zenta* p = Spawn(kModeEndless);
    p->damage(1);
    std::vector<int> alphas;
    for (int i = 0; i < 100; ++i) {
        Step(p);
        alphas.push_back(p->alpha);
    }
    // The picture flips whenever the timer reads a multiple of 3: 100 no, 99 yes, 98 no...
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(alphas[1], 0);
    EXPECT_EQ(alphas[3], 0);
    EXPECT_EQ(alphas[4], 255);
    EXPECT_EQ(p->damageTimer, 0);
    EXPECT_EQ(alphas.back(), 255);
}

TEST_F(PlayerTest, EndlessModeLosesLivesAndDiesOnTheLast) {
    C_zenta* p = Spawn(kModeEndless);
    p->damage(1);
    p->damage(1);
    EXPECT_EQ(lifeCount, 1);
    EXPECT_EQ(p->state, 1);
    EXPECT_EQ(playState, kPlayRunning);
    p->damage(1);
    EXPECT_EQ(lifeCount, 0);
    EXPECT_EQ(playState, kPlayOver);
    EXPECT_EQ(p->state, 2);
    const C_obj* body = Find("pdie");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->x, p->x);
    EXPECT_EQ(body->y, p->y);
    Passes(2);
    EXPECT_EQ(Find("zenta"), nullptr);
}

TEST_F(PlayerTest, GoalIsCreatedOnceAtTheCourseLength) {
    for (const auto& [mode, length] : {std::pair{0, 7000.0}, {1, 10000.0}, {2, 12000.0}}) {
        objList.clear();
        C_zenta* p = Spawn(mode);
        runDistance = length - 1.5;
        Step(p);
        EXPECT_EQ(CountEffects(C_hefect::kGoal), 0) << mode;
        Step(p);
        EXPECT_EQ(CountEffects(C_hefect::kGoal), 1) << mode;
        Step(p, 10);
        EXPECT_EQ(CountEffects(C_hefect::kGoal), 1) << mode;
        const C_obj* goal = Find("hefect");
        EXPECT_EQ(goal->x, 576);
        EXPECT_EQ(goal->y, 280);
    }
}

TEST_F(PlayerTest, RunTimeMovesOnlyWhileRunningACourse) {
    C_zenta* p = Spawn(0);
    Step(p, 10);
    EXPECT_EQ(runTime, 160);
    for (const int frozen : {kPlayPaused, kPlayOver, kPlayGoal, kPlayCountdown}) {
        playState = frozen;
        Step(p, 5);
        EXPECT_EQ(runTime, 160) << frozen;
    }
    objList.clear();
    runTime = 0;
    p = Spawn(kModeEndless);
    Step(p, 10);
    EXPECT_EQ(runTime, 0);
    objList.clear();
    p = Spawn(2);
    runTime = 599990;
    Step(p);
    EXPECT_EQ(runTime, 599999);
    Step(p);
    EXPECT_EQ(runTime, 599999);
}

struct SlideCase {
    double speed;
    int boxBackFrame;  // frames after the press frame until the standing box returns
    int readyFrame;    // ... until a new slide may start
};

class SlideTest : public PlayerTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, SlidesLowThenCoolsDown) {
    const SlideCase& c = GetParam();
    C_zenta* p = Spawn(0);
    gameSpeed = c.speed;
    Step(p, 1, BUTTON_DOWN);
    EXPECT_EQ(sounds, std::vector<std::string>{"mawa"});
    EXPECT_FALSE(p->canJump);
    EXPECT_EQ(p->hitBoxes[0].x1, -24);
    EXPECT_EQ(p->hitBoxes[0].y1, 16);
    int frame = 0;
    while (!p->canJump && frame < 100) {
        Step(p);
        ++frame;
    }
    EXPECT_EQ(frame, c.boxBackFrame);
    EXPECT_EQ(p->hitBoxes[0].y1, -26);
    EXPECT_EQ(p->hitBoxCount, 1);
    while (p->slideState != 0 && frame < 200) {
        Step(p, 1, BUTTON_DOWN);  // pressing during the cool-down does nothing
        ++frame;
    }
    EXPECT_EQ(frame, c.readyFrame);
    EXPECT_EQ(sounds.size(), 1u);
    Step(p, 1, BUTTON_DOWN);
    EXPECT_EQ(sounds.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SlideTest,
                         ::testing::Values(SlideCase{1.0, 42, 51}, SlideCase{2.0, 19, 23}));

TEST_F(PlayerTest, NoSlideInTheAirAndNoJumpWhileSliding) {
    C_zenta* p = Spawn(0);
    Step(p, 1, BUTTON_UP);
    EXPECT_EQ(p->vy, -12.0);
    EXPECT_EQ(sounds, std::vector<std::string>{"janp"});
    Step(p, 1, BUTTON_DOWN);  // in the air
    EXPECT_EQ(p->slideState, 0);
    Step(p, 200);
    EXPECT_EQ(p->y, kStandY);  // landed again
    EXPECT_EQ(p->vy, 0);
    Step(p, 1, BUTTON_DOWN);
    Step(p, 1, BUTTON_UP);
    EXPECT_EQ(p->vy, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"janp", "mawa"}));
}

TEST_F(PlayerTest, JumpRisesAndFallsBackToTheGround) {
    C_zenta* p = Spawn(0);
    Step(p, 1, BUTTON_UP);
    double top = p->y;
    int airFrames = 0;
    while (p->vy != 0 || p->y != kStandY) {
        Step(p);
        top = std::min(top, p->y);
        if (++airFrames > 200) break;
    }
    EXPECT_NEAR(kStandY - top, 144, 12);  // 12^2 / (2 x 0.5), in whole frames
    EXPECT_GT(airFrames, 40);
    EXPECT_LT(airFrames, 60);
}

TEST_F(PlayerTest, PauseStopsTheMusicAndOpensTheMenu) {
    C_zenta* p = Spawn(0);
    musicHandle = musicHandles[0];
    Step(p, 1, BUTTON_C);
    EXPECT_EQ(playState, kPlayPaused);
    EXPECT_EQ(sounds, std::vector<std::string>{"tomar"});
    EXPECT_EQ(CountEffects(C_hefect::kPauseMenu), 1);
    const double distance = runDistance;
    Step(p, 10);
    EXPECT_EQ(runDistance, distance);
}

TEST_F(PlayerTest, CaughtByTheRivalEndsTheRun) {
    C_zenta* p = Spawn(0);
    runDistance = 100;
    rivalDistance = 69;  // 101 after the step is exactly 32 ahead
    Step(p);
    EXPECT_EQ(playState, kPlayOver);
    EXPECT_EQ(p->animFirst, 7);
    EXPECT_EQ(p->state, 1);  // caught, not killed
}

TEST_F(PlayerTest, AfterTheGoalThePlayerRunsOffToTheRight) {
    C_zenta* p = Spawn(0);
    playState = kPlayGoal;
    Step(p, 300);
    EXPECT_GE(p->x, 576);
    EXPECT_LT(p->x, 579);
    EXPECT_EQ(p->y, kStandY);
}

constexpr double kProgressBarBottom = 24;  // the bar's icons stand above it
constexpr double kBarLeft = 24;            // where the bar starts and how long it is
constexpr double kBarWidth = 456;

// The pictures of one sheet that a piece of drawing put on the screen, in order.
std::vector<DrawnPicture> PicturesOf(const std::string& sheet, const std::function<void()>& draw) {
    std::vector<DrawnPicture> pictures = PicturesDrawnBy(draw);
    std::erase_if(pictures,
                  [&](const DrawnPicture& p) { return !p.cell.starts_with(sheet + ":"); });
    return pictures;
}

std::optional<DrawnPicture> PictureOf(const std::vector<DrawnPicture>& pictures,
                                      const std::string& cell) {
    const auto found = std::find_if(pictures.begin(), pictures.end(),
                                    [&](const DrawnPicture& p) { return p.cell == cell; });
    return found == pictures.end() ? std::nullopt : std::optional(*found);
}

// The run's own pictures, without the icons of the course's progress bar along the top edge.
std::vector<DrawnPicture> RunnersOf(const std::function<void()>& draw) {
    std::vector<DrawnPicture> pictures = PicturesOf("chara", draw);
    std::erase_if(pictures, [](const DrawnPicture& p) { return p.y < kProgressBarBottom; });
    return pictures;
}

// The bar runs from the start to the flag: the cat and the rival stand on it by their distances.
TEST_F(PlayerTest, TheProgressBarShowsTheCatAndTheRivalOnTheWayToTheFlag) {
    const struct {
        int mode;
        double run;
        double rival;
    } cases[] = {{0, 0, -192}, {0, 3500, 1750}, {1, 9000, 8500}, {2, 12000, 11990}};
    for (const auto& c : cases) {
        gameMode = c.mode;
        runDistance = c.run;
        rivalDistance = c.rival;
        C_score score;
        std::vector<DrawnPicture> icons = PicturesOf("chara", [&] { score.draw(); });
        ASSERT_EQ(icons.size(), 2u) << c.run;
        const auto along = [&](double distance) {
            return kBarLeft + std::clamp(distance / kCourseLength[c.mode], 0.0, 1.0) * kBarWidth;
        };
        EXPECT_EQ(icons[0].cell, "chara:16") << "the rival, under the cat";
        EXPECT_NEAR(icons[0].x, along(c.rival), 1.0) << c.rival;
        EXPECT_EQ(icons[1].cell, "chara:2");
        EXPECT_NEAR(icons[1].x, along(c.run), 1.0) << c.run;
        EXPECT_LT(icons[1].y, kProgressBarBottom);
    }
    gameMode = kModeEndless;
    C_score endless;
    EXPECT_TRUE(PicturesOf("chara", [&] { endless.draw(); }).empty()) << "no bar without a goal";
}

TEST_F(PlayerTest, AtTheCatchTheRivalHugsThePlayerInFrontOfIt) {
    Spawn(0);
    UpdatePass();
    const auto running = RunnersOf(DrawPass);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].cell, "chara:16");  // chasing: behind the player
    runDistance = 100;
    rivalDistance = 69;  // caught in the next update
    UpdatePass();
    ASSERT_EQ(playState, kPlayOver);
    const auto caught = RunnersOf(DrawPass);
    EXPECT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0].cell, "chara:7");   // the player, caught
    EXPECT_EQ(caught[1].cell, "chara:18");  // the rival's hug, in front
    EXPECT_EQ(Names(), (std::vector<std::string>{"you", "zenta", "hefect", "score"}));
    EXPECT_EQ(FindAs<C_you>("you")->graph, charaHandles[16]);  // the rules' picture is kept
}

// Caught in the air, the cat is dazed at once (the rules' picture is the jump's until it lands)
// and the rival hugs it up there, not on the ground under it.
TEST_F(PlayerTest, CaughtInTheAirTheCatIsDazedAtOnceAndHuggedWhereItIs) {
    C_zenta* cat = Spawn(0);
    UpdatePass();
    Press(BUTTON_UP);
    UpdatePass();
    ReleaseAll();
    for (int frame = 0; frame < 8; ++frame) UpdatePass();
    runDistance = rivalDistance + 20;  // caught in the next update, high in the jump
    UpdatePass();
    ASSERT_EQ(playState, kPlayOver);
    ASSERT_LT(cat->vy, 0) << "still rising";
    EXPECT_NE(cat->graph, charaHandles[7]) << "the rules keep the jump's picture";
    const auto caught = RunnersOf(DrawPass);
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0].cell, "chara:7");
    EXPECT_EQ(caught[1].cell, "chara:18");
    EXPECT_NEAR(caught[1].y, caught[0].y, 1.0) << "the hug is where the cat is";
}

class RivalTest : public GameTest {
  protected:
    C_you* Spawn(int mode) {
        gameMode = mode;
        PushObject(std::make_unique<C_you>());
        playState = kPlayRunning;
        return FindAs<C_you>("you");
    }
    static void Step(C_you* r, int frames) {
        for (int i = 0; i < frames; ++i) r->update();
    }
};

TEST_F(RivalTest, WaitsAHundredFramesWhileThePlayerPullsAway) {
    C_you* r = Spawn(0);
    EXPECT_EQ(r->x, 64);
    EXPECT_EQ(rivalDistance, -192);
    for (int i = 0; i < 100; ++i) {
        runDistance += 1;
        r->update();
    }
    EXPECT_EQ(rivalDistance, -192);
    EXPECT_EQ(r->x, 64 - 100);
    r->update();
    EXPECT_EQ(rivalDistance, -190.5);
}

struct RivalSpeedCase {
    int mode;
    int pursuitFrames;
    double speed;
};

class RivalSpeedTest : public RivalTest, public ::testing::WithParamInterface<RivalSpeedCase> {};

TEST_P(RivalSpeedTest, SpeedStepsUpToTheCoursesCap) {
    const RivalSpeedCase& c = GetParam();
    C_you* r = Spawn(c.mode);
    Step(r, 100 + c.pursuitFrames);
    EXPECT_NEAR(r->rivalSpeed, c.speed, 1e-9) << "mode " << c.mode << " at " << c.pursuitFrames;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RivalSpeedTest,
    ::testing::Values(RivalSpeedCase{0, 599, 1.5}, RivalSpeedCase{0, 600, 1.6},
                      RivalSpeedCase{0, 1800, 1.8}, RivalSpeedCase{0, 9000, 1.8},
                      RivalSpeedCase{1, 2400, 1.9}, RivalSpeedCase{1, 3599, 1.9},
                      RivalSpeedCase{1, 3600, 2.0}, RivalSpeedCase{2, 2999, 1.9},
                      RivalSpeedCase{2, 3000, 2.0}, RivalSpeedCase{2, 9000, 2.0},
                      RivalSpeedCase{kModeEndless, 3000, 1.5}));

TEST_F(RivalTest, SecondCourseSprintIsExactlyTwo) {
    C_you* r = Spawn(1);
    Step(r, 100 + 3600);
    EXPECT_EQ(r->rivalSpeed, 2.0);
}

TEST_F(RivalTest, PauseFreezesEverything) {
    C_you* r = Spawn(2);
    Step(r, 150);
    const C_you before = *r;
    const double distance = rivalDistance;
    playState = kPlayPaused;
    Step(r, 50);
    EXPECT_EQ(rivalDistance, distance);
    EXPECT_EQ(r->stepFrames, before.stepFrames);
    EXPECT_EQ(r->animCount, before.animCount);
    EXPECT_EQ(r->x, before.x);
}

TEST_F(RivalTest, AfterTheGoalItRunsPastTheRightEdge) {
    C_you* r = Spawn(0);
    playState = kPlayGoal;
    gameSpeed = 2.0;
    Step(r, 200);
    EXPECT_GE(r->x, 576);
    EXPECT_LT(r->x, 582);
}

class ThingsTest : public PlayerTest {
  protected:
    C_monoMan* Spawner(int mode) {
        gameMode = mode;
        PushObject(std::make_unique<C_monoMan>(496, 16));
        return FindAs<C_monoMan>("monoMan");
    }
    // The kinds and heights of the things the spawner makes over `frames` frames.
    std::vector<std::pair<ThingKind, double>> Spawned(C_monoMan* spawner, int frames) {
        std::vector<std::pair<ThingKind, double>> made;
        for (int i = 0; i < frames; ++i) {
            spawner->update();
            for (C_obj* o : objList) {
                auto* thing = dynamic_cast<C_mono*>(o);
                if (thing && thing->state == 1) {
                    made.emplace_back(thing->kind, thing->y);
                    thing->state = 3;  // counted; keep it out of the next look
                }
            }
        }
        return made;
    }
};

TEST_F(ThingsTest, SpawnIntervalIsTruncatedHundredOverSpeed) {
    C_monoMan* spawner = Spawner(1);
    gameSpeed = 1.1;
    EXPECT_EQ(Spawned(spawner, 89).size(), 0u);
    EXPECT_EQ(Spawned(spawner, 1).size(), 1u);
    EXPECT_EQ(Spawned(spawner, 90).size(), 1u);
}

TEST_F(ThingsTest, FirstSixAreNeverSpecialAndSpecialsAlternateInEndlessMode) {
    SRand(7);
    C_monoMan* spawner = Spawner(kModeEndless);
    const auto made = Spawned(spawner, 100 * 200);
    ASSERT_EQ(made.size(), 200u);
    std::vector<ThingKind> specials;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const ThingKind kind = made[i].first;
        if (i < 6) {
            EXPECT_TRUE(kind == ThingKind::kFlyer || kind == ThingKind::kObstacle) << i;
        }
        if (kind == ThingKind::kLaneChanger || kind == ThingKind::kHealing)
            specials.push_back(kind);
    }
    ASSERT_GT(specials.size(), 4u);
    for (std::size_t i = 0; i < specials.size(); ++i) {
        EXPECT_EQ(specials[i], i % 2 == 0 ? ThingKind::kLaneChanger : ThingKind::kHealing);
    }
}

TEST_F(ThingsTest, CourseSpawnsByMode) {
    for (const int mode : {0, 1, 2}) {
        objList.clear();
        SRand(11);
        const auto made = Spawned(Spawner(mode), 100 * 150);
        int laneChangers = 0;
        for (const auto& [kind, y] : made) {
            EXPECT_NE(kind, ThingKind::kHealing) << mode;
            EXPECT_TRUE(mode != 0 || kind != ThingKind::kLaneChanger);
            EXPECT_TRUE(mode != 1 || kind != ThingKind::kLaneChanger || y == 288);
            EXPECT_TRUE(kind != ThingKind::kFlyer || y == 212);
            EXPECT_TRUE(kind != ThingKind::kObstacle || y == 293);
            laneChangers += kind == ThingKind::kLaneChanger;
        }
        EXPECT_TRUE(mode == 0 || laneChangers > 0) << mode;
    }
}

// The spawner's random draws are part of a replay: check how many it makes per spawn.
TEST_F(ThingsTest, RandomDrawsPerSpawnAreExactlyTheOnesTheRulesNeed) {
    for (const int mode : {0, 2, kModeEndless}) {
        objList.clear();
        SRand(3);
        C_monoMan* spawner = Spawner(mode);
        int draws = 0;
        int specials = 0;
        for (int spawn = 0; spawn < 60; ++spawn) {
            const int count = spawner->spawnCount + 1;
            const auto made = Spawned(spawner, 100);
            ASSERT_EQ(made.size(), 1u);
            const bool special = spawner->spawnCount == 0;
            const bool laneChanger = made[0].first == ThingKind::kLaneChanger;
            specials += special;
            draws += count >= 7;                // the one-in-three draw
            draws += special ? 0 : 1;           // an ordinary kind
            draws += mode == 0 ? 1 : 0;         // the first course draws the kind again
            draws += laneChanger && mode != 1;  // the lane of a lane-changer
        }
        EXPECT_GT(specials, 0) << mode;
        std::mt19937 reference(3);
        for (int i = 0; i < draws; ++i) reference();
        EXPECT_EQ(GetRand(1000000), static_cast<int>(reference() % 1000001)) << mode;
    }
}

TEST_F(ThingsTest, ThingMovesInTheFrameItIsMade) {
    Spawner(2);
    playState = kPlayRunning;
    FindAs<C_monoMan>("monoMan")->spawnTimer = 99;
    Passes();
    const C_obj* thing = Find("mono");
    ASSERT_NE(thing, nullptr);
    EXPECT_LT(thing->x, 576);
}

TEST_F(ThingsTest, LaneChangerTurnsLeftOf384) {
    PushObject(std::make_unique<C_mono>(ThingKind::kLaneChanger, 400, 288));
    C_mono* thing = FindAs<C_mono>("mono");
    EXPECT_EQ(thing->startLow, 1);
    thing->update();  // 396.5: not yet
    EXPECT_EQ(thing->y, 288);
    for (int i = 0; i < 5; ++i) thing->update();
    EXPECT_LT(thing->y, 288);
    for (int i = 0; i < 60; ++i) thing->update();
    EXPECT_EQ(thing->y, 192);
    EXPECT_EQ(thing->laneDone, 1);
    objList.clear();
    PushObject(std::make_unique<C_mono>(ThingKind::kLaneChanger, 380, 192));
    thing = FindAs<C_mono>("mono");
    EXPECT_EQ(thing->startLow, 0);
    for (int i = 0; i < 60; ++i) thing->update();
    EXPECT_EQ(thing->y, 288);
}

TEST_F(ThingsTest, ThingsFreezeUnlessRunningAndGoLeftOfMinus100) {
    PushObject(std::make_unique<C_mono>(ThingKind::kObstacle, -98, 293));
    C_mono* thing = FindAs<C_mono>("mono");
    playState = kPlayPaused;
    thing->update();
    EXPECT_EQ(thing->x, -98);
    playState = kPlayRunning;
    thing->update();
    EXPECT_EQ(thing->x, -101);
    EXPECT_EQ(thing->state, 2);
}

TEST_F(ThingsTest, HealingGivesALifeUpToThreeAndNeverHurts) {
    C_zenta* p = Spawn(kModeEndless);
    for (const int lives : {2, 3}) {
        lifeCount = lives;
        sounds.clear();
        PushObject(std::make_unique<C_mono>(ThingKind::kHealing, p->x + 3, p->y));
        C_mono* item = FindAs<C_mono>("mono");
        item->update();
        EXPECT_EQ(lifeCount, 3);
        EXPECT_EQ(sounds, std::vector<std::string>{"aito"});
        EXPECT_EQ(item->state, 2);
        EXPECT_EQ(p->damageTimer, 0);
        item->state = 3;
        item->name = "used";
    }
}

TEST_F(ThingsTest, ThingsHurtThePlayerTheyTouch) {
    C_zenta* p = Spawn(kModeEndless);
    PushObject(std::make_unique<C_mono>(ThingKind::kObstacle, p->x + 20, 293));
    FindAs<C_mono>("mono")->update();
    EXPECT_EQ(lifeCount, 2);
    EXPECT_EQ(p->damageTimer, 100);
}

// Where the impact shows after a hit, from the player's centre (down is positive): the thing and
// whether the player is sliding when it comes.
struct FlashCase {
    const char* what;
    ThingKind kind;
    double lane;
    bool sliding;
    double highest, lowest;
};

class HitFlashTest : public ThingsTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(HitFlashTest, TheImpactShowsWhereTheThingMetThePlayer) {
    const FlashCase& c = GetParam();
    C_zenta* p = Spawn(kModeEndless);
    if (c.sliding) Step(p, 1, BUTTON_DOWN);
    PushObjectBack(std::make_unique<C_mono>(c.kind, p->x + 40, c.lane));
    FindAs<C_mono>("mono")->laneDone = 1;  // a lane-changer keeps to its lane here
    for (int frame = 0; frame < 30 && p->damageTimer == 0; ++frame) Passes();
    ASSERT_GT(p->damageTimer, 0) << c.what;
    const auto flash = PictureOf(PicturesOf("chara", [p] { p->draw(); }), "chara:14");
    ASSERT_TRUE(flash) << c.what;
    EXPECT_GE(flash->y - (p->y - camY), c.highest) << c.what;
    EXPECT_LE(flash->y - (p->y - camY), c.lowest) << c.what;
    EXPECT_GT(flash->x - (p->x - camX), 0) << c.what << ": on the side the thing came from";
}

INSTANTIATE_TEST_SUITE_P(
    RunLayout, HitFlashTest,
    ::testing::Values(
        FlashCase{"crow, at the head", ThingKind::kFlyer, 212, false, -30, -10},
        FlashCase{"hedgehog, low", ThingKind::kObstacle, 293, false, 0, 15},
        FlashCase{"hedgehog in a slide, lower", ThingKind::kObstacle, 293, true, 16, 32},
        FlashCase{"lane-changer in a slide", ThingKind::kLaneChanger, 288, true, 16, 32}));

TEST_F(ThingsTest, ThePlayerShowsWholeUnderTheImpactThenBlinks) {
    C_zenta* p = Spawn(kModeEndless);
    PushObject(std::make_unique<C_mono>(ThingKind::kObstacle, p->x + 20, 293));
    FindAs<C_mono>("mono")->update();
    bool hiddenUnderTheImpact = false;
    int lastFlash = 256;
    for (int frame = 0; frame < 40; ++frame) {
        const auto pictures = PicturesOf("chara", [p] { p->draw(); });
        ASSERT_FALSE(pictures.empty());
        const auto flash = PictureOf(pictures, "chara:14");
        if (frame < 12) {
            ASSERT_TRUE(flash) << "frame " << frame;
            EXPECT_LT(flash->alpha, lastFlash) << "frame " << frame << ": fading";
            lastFlash = flash->alpha;
            EXPECT_EQ(pictures[0].alpha, 255) << "frame " << frame << ": whole under the impact";
            hiddenUnderTheImpact |= p->alpha == 0;
        } else {
            EXPECT_FALSE(flash) << "frame " << frame;
            EXPECT_EQ(pictures[0].alpha, p->alpha) << "frame " << frame << ": blinking";
        }
        Step(p);
    }
    EXPECT_TRUE(hiddenUnderTheImpact);  // the blink had begun; the drawing waited for the impact
}

TEST_F(ThingsTest, TheLastHitFlashesWhereItStruckWhileTheBodyFlies) {
    C_zenta* p = Spawn(kModeEndless);
    lifeCount = 1;
    PushObject(std::make_unique<C_mono>(ThingKind::kObstacle, p->x + 20, 293));
    FindAs<C_mono>("mono")->update();
    ASSERT_EQ(p->state, kStateRemovalRequested);
    auto* body = FindAs<C_pdie>("pdie");
    ASSERT_NE(body, nullptr);
    const double hitX = p->x + p->touchX - camX;
    const double hitY = p->y + p->touchY - camY;
    for (int frame = 0; frame < 15; ++frame) {
        const auto flash = PictureOf(PicturesOf("chara", [body] { body->draw(); }), "chara:14");
        EXPECT_EQ(flash.has_value(), frame < 12) << "frame " << frame;
        if (flash) {
            EXPECT_NEAR(flash->x, hitX, 0.5) << "frame " << frame;
            EXPECT_NEAR(flash->y, hitY, 0.5) << "frame " << frame;
        }
        body->update();
    }
    EXPECT_LT(body->x, p->x - 20);  // the body has flown on; the flash stayed where it struck
}

struct MotionCase {
    const char* what;
    ThingKind kind;
    double lane;
    std::set<std::string> cells;
    bool bobs;
};

class MotionTest : public ThingsTest, public ::testing::WithParamInterface<MotionCase> {
  protected:
    struct Shown {
        std::set<std::string> cells;
        std::set<double> heights;
    };
    static Shown Show(C_mono* thing, int frames) {
        Shown shown;
        for (int i = 0; i < frames; ++i) {
            const auto pictures = PicturesDrawnBy([thing] { thing->draw(); });
            shown.cells.insert(pictures.at(0).cell);
            shown.heights.insert(pictures.at(0).y);
        }
        return shown;
    }
};

// Drawn only: the rules keep the thing's picture and place; the drawing moves it, except while
// the run is paused, and after the goal too, where the rules hold it still.
TEST_P(MotionTest, ThingsMoveOnTheScreenAndHoldStillWhilePaused) {
    const MotionCase& c = GetParam();
    PushObject(std::make_unique<C_mono>(c.kind, 300, c.lane));
    auto* thing = FindAs<C_mono>("mono");
    thing->update();
    const int picture = thing->graph;
    const Shown running = Show(thing, 64);
    EXPECT_EQ(running.cells, c.cells) << c.what;
    EXPECT_EQ(running.heights.size() > 1, c.bobs) << c.what;
    playState = kPlayPaused;
    const Shown paused = Show(thing, 30);
    EXPECT_EQ(paused.cells.size(), 1u) << c.what;
    EXPECT_EQ(paused.heights.size(), 1u) << c.what;
    playState = kPlayGoal;
    const double x = thing->x;
    thing->update();
    const Shown afterGoal = Show(thing, 64);
    EXPECT_EQ(afterGoal.cells, c.cells) << c.what;
    EXPECT_EQ(afterGoal.heights.size() > 1, c.bobs) << c.what;
    EXPECT_EQ(thing->x, x);
    EXPECT_EQ(thing->graph, picture);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MotionTest,
    ::testing::Values(
        MotionCase{
            "ghost", ThingKind::kLaneChanger, 192, {"enemy:0", "enemy:20", "enemy:21"}, true},
        MotionCase{"crow", ThingKind::kFlyer, 212, {"enemy:1", "enemy:16", "enemy:17"}, false},
        MotionCase{
            "hedgehog", ThingKind::kObstacle, 293, {"enemy:2", "enemy:18", "enemy:19"}, false},
        MotionCase{"fish", ThingKind::kHealing, 160, {"small:12"}, true}));

// On the run's layout each thing asks for one move: what the player does a few frames before
// the thing would touch a player who just runs, and whether it is hit then.
enum class Move { kRun, kJump, kSlide };
struct DodgeCase {
    const char* what;
    ThingKind kind;
    double lane;
    Move move;
    bool hit;
};

class DodgeTest : public ThingsTest, public ::testing::WithParamInterface<DodgeCase> {
  protected:
    static constexpr int kJumpLead = 10;  // frames before the touch: well up when it passes
    static constexpr int kSlideLead = 4;

    // Runs a course with one thing coming from the right; the frame of the first hit, or -1.
    int FirstHit(const DodgeCase& c, int moveFrame) {
        objList.clear();
        sounds.clear();
        C_zenta* p = Spawn(1);
        PushObjectBack(std::make_unique<C_mono>(c.kind, 576, c.lane));
        for (int frame = 0; frame < 200; ++frame) {
            if (frame == moveFrame && c.move == Move::kJump) Press(BUTTON_UP);
            if (frame == moveFrame && c.move == Move::kSlide) Press(BUTTON_DOWN);
            Passes();
            ReleaseAll();
            if (p->damageTimer > 0) return frame;
        }
        return -1;
    }
};

TEST_P(DodgeTest, EachThingAsksForItsMove) {
    const DodgeCase& c = GetParam();
    const int touch = FirstHit({c.what, c.kind, c.lane, Move::kRun, true}, -1);
    if (c.move == Move::kRun) {
        EXPECT_EQ(touch >= 0, c.hit) << c.what;
        return;
    }
    ASSERT_GT(touch, kJumpLead) << c.what << ": a player who just runs is touched";
    const int lead = c.move == Move::kJump ? kJumpLead : kSlideLead;
    EXPECT_EQ(FirstHit(c, touch - lead) >= 0, c.hit) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    RunLayout, DodgeTest,
    ::testing::Values(DodgeCase{"crow, slid under", ThingKind::kFlyer, 212, Move::kSlide, false},
                      DodgeCase{"crow, jumped", ThingKind::kFlyer, 212, Move::kJump, true},
                      DodgeCase{"hedgehog, jumped", ThingKind::kObstacle, 293, Move::kJump, false},
                      DodgeCase{"hedgehog, slid at", ThingKind::kObstacle, 293, Move::kSlide, true},
                      DodgeCase{"sinking lane-changer, jumped", ThingKind::kLaneChanger, 192,
                                Move::kJump, false},
                      DodgeCase{"sinking lane-changer, slid at", ThingKind::kLaneChanger, 192,
                                Move::kSlide, true},
                      DodgeCase{"rising lane-changer, run under", ThingKind::kLaneChanger, 288,
                                Move::kRun, false}));

class EndOfRunTest : public ThingsTest {
  protected:
    void endRun(double distance, int best) {
        objList.clear();
        std::filesystem::remove(GameFolder() / "datasave.dat");
        Spawner(kModeEndless);
        runDistance = distance;
        bestDistance = best;
        playState = kPlayOver;
        C_monoMan* spawner = FindAs<C_monoMan>("monoMan");
        for (int i = 0; i < 119; ++i) spawner->update();
    }
    static int Saved(int offset) {
        std::ifstream file(GameFolder() / "datasave.dat", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), {});
        if (bytes.size() != 20) return -1;
        return static_cast<unsigned char>(bytes[offset]) |
               static_cast<unsigned char>(bytes[offset + 1]) << 8;
    }
};

TEST_F(EndOfRunTest, GameOverAt120RetryAt200) {
    endRun(0, 0);
    C_monoMan* spawner = FindAs<C_monoMan>("monoMan");
    EXPECT_EQ(CountEffects(C_hefect::kGameOver), 0);
    spawner->update();
    EXPECT_EQ(CountEffects(C_hefect::kGameOver), 1);
    for (int i = 0; i < 79; ++i) spawner->update();
    EXPECT_EQ(CountEffects(C_hefect::kRetryMenu), 0);
    spawner->update();
    EXPECT_EQ(CountEffects(C_hefect::kRetryMenu), 1);
    for (int i = 0; i < 500; ++i) spawner->update();
    EXPECT_EQ(CountEffects(C_hefect::kGameOver), 1);
    EXPECT_EQ(CountEffects(C_hefect::kRetryMenu), 1);
    EXPECT_EQ(spawner->endTimer, 300);
}

TEST_F(EndOfRunTest, EndlessScoreIsRecordedAndSavedEveryTime) {
    endRun(999.9, 48);
    FindAs<C_monoMan>("monoMan")->update();
    EXPECT_EQ(bestDistance, 49);
    EXPECT_EQ(Saved(16), 49);
    endRun(999.9, 49);
    FindAs<C_monoMan>("monoMan")->update();
    EXPECT_EQ(bestDistance, 49);
    EXPECT_EQ(Saved(16), 49);
    endRun(999.9, 50);
    FindAs<C_monoMan>("monoMan")->update();
    EXPECT_EQ(bestDistance, 50);
    EXPECT_EQ(Saved(16), 50);
}

TEST_F(EndOfRunTest, CoursesSaveNothingAtTheEnd) {
    endRun(5000, 0);
    gameMode = 1;
    FindAs<C_monoMan>("monoMan")->update();
    EXPECT_FALSE(std::filesystem::exists(GameFolder() / "datasave.dat"));
    EXPECT_EQ(bestDistance, 0);
}

}  // namespace
