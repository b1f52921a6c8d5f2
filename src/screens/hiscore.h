// The numbers of the high-score screen, drawn over its picture while it is open.
#pragma once

#include "world/obj.h"

class C_hiscore : public C_chara {
  public:
    C_hiscore();
    void update() override;
    void draw() override;
};
