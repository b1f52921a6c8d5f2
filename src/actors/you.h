// The rival of the courses: it chases the player from behind. The chase is one number,
// rivalDistance; the rival's place on the screen shows the gap.
#pragma once

#include "world/obj.h"

class C_you : public C_chara {
  public:
    C_you();
    void update() override;
    void draw() override;
    int drawDepth() const override;

    int startDelay = 100;  // running frames before the rival starts
    int stepFrames = 0;    // pursuit frames since the last speed step
    int chaseFrames = 0;   // pursuit frames, counted in course 2 only
    double rivalSpeed = 1.5;

  private:
    void chase();
    void stepSpeed();
    void runAnimation();
    void showCel();
};
