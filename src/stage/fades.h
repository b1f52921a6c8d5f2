// The fades between stages: darken to black, switch the stage, brighten again.
#pragma once

#include "world/obj.h"

class C_feedout : public C_chara {
  public:
    explicit C_feedout(int targetStage);
    void update() override;
    void draw() override;

    int targetStage;
    int fadeFrames = 0;  // frames since the screen became fully black
};

class C_feedin : public C_chara {
  public:
    C_feedin();
    void update() override;
    void draw() override;
};
