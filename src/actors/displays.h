// The run's displays: lives, and the time or distance.
#pragma once

#include "world/obj.h"

class C_life : public C_chara {
  public:
    C_life();
    void update() override;
};

class C_score : public C_chara {
  public:
    C_score();
    void update() override;
    void draw() override;
};
