#include "screens/backgrounds.h"

#include "actors/run_state.h"
#include "platform/graphics.h"
#include "stage/stage_table.h"

C_haikei haikeiObject;

namespace {

constexpr double kGroundSpeed = 3.0;  // pixels a frame at gameSpeed 1: the ground's pace
constexpr double kPictureWidth = 512.0;

void DrawCentred(double x, double y, int handle) {
    DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y), 1.0, 0.0, handle, 1, 0);
}

}  // namespace

void C_haikei::draw() {
    const int image = CurrentStage().bgImage;
    if (image < 0 || image >= kBackgroundCells) return;
    DrawCentred(256, 192, bgHandles[image]);
}

C_backimg::C_backimg() {
    x = 256;
    y = 193;
    drawOrder = 100;
    name = "backimg";
}

void C_backimg::update() {
    graph = bigHandles[0];
    if (playState != kPlayRunning) return;
    x -= gameSpeed * kGroundSpeed;
    if (x + kPictureWidth / 2 <= 0) x = kPictureWidth / 2;
}

// Two copies side by side cover the screen while x runs from 256 down to -256.
void C_backimg::draw() {
    DrawCentred(x, y, graph);
    DrawCentred(x + kPictureWidth, y, graph);
}
