// The pictures behind the run: the stage background and the scrolling ground picture.
#pragma once

#include "common/handles.h"
#include "world/obj.h"

// The stage's background picture, behind everything.
class C_haikei : public C_obj {
  public:
    void draw() override;

    int bgHandles[kBackgroundCells];
};

extern C_haikei haikeiObject;

// A picture that scrolls left with the ground while the run goes on, repeating endlessly.
class C_backimg : public C_chara {
  public:
    C_backimg();
    void update() override;
    void draw() override;
};
