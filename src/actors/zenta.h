// The player character: runs by itself, jumps, slides and pauses, and drives the run.
#pragma once

#include "world/obj.h"

class C_zenta : public C_chara {
  public:
    C_zenta(double spawnX, double spawnY);
    void update() override;
    void draw() override;
    void kill() override;
    void damage(int amount) override;

    bool canJump = true;    // false while sliding
    int slideState = 0;     // 0 none, 1 requested, 2..99 sliding, 100 and up cooling down
    double speedAccum = 0;  // gameSpeed added up towards the next speed step
    int countdown = 0;      // frames of the start countdown
    int goalShown = 0;

  private:
    void createCompanions();
    void countDown();
    void run();
    void stepSpeed();
    void checkCourse();
    void blink();
    void fallAndMove();
    void land();
    void slide();
    void pause();
    void finish();
    void showCel();
    void setAnimation(int first, int last, int wait, int mode);
};
