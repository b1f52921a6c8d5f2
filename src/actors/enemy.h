// The things that come from the right, and the spawner that sends them and ends a lost run.
#pragma once

#include "world/obj.h"

// Hit points and removal, shared by the things and the spawner.
class C_enemy : public C_chara {
  public:
    void kill() override;
    void damage(int amount) override;
};

// The kinds of thing; each is a row of the table at the top of enemy.cpp.
enum class ThingKind {
    kLaneChanger,  // switches between the high and the low lane
    kFlyer,        // faster than the ground, at a fixed height
    kObstacle,     // stays put on the ground
    kHealing,      // gives a life back in the endless mode
};

class C_mono : public C_enemy {
  public:
    C_mono(ThingKind kind, double startX, double startY);
    void update() override;
    void draw() override;

    ThingKind kind;
    int laneDone = 0;
    int startLow = 0;

  private:
    void changeLane(double step);
    void heal();

    int shownFrames_ = 0;  // drawing only: frames shown, the clock of its motion
};

class C_monoMan : public C_enemy {
  public:
    C_monoMan(double startX, double startY);
    void update() override;

    int spawnTimer = 0;
    int spawnCount = 0;  // spawns since the last special one
    int specialToggle = 0;
    int endTimer = 0;  // frames since the run ended, up to 300

  private:
    void spawn();
    ThingKind chooseKind();
    double chooseLane(ThingKind kind) const;
    void endRun();
};
