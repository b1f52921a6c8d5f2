#include "screens/backgrounds.h"

#include <cmath>
#include <span>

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

// A far layer of a stage background: a picture that repeats left to right and scrolls with the
// run at a fraction of the ground's pace, so the scenery has depth.
struct FarLayer {
    int cell;       // in the background sheet
    double weight;  // pixels moved per pixel of runDistance; the ground moves kGroundSpeed
};

// The run's sky stands still; its clouds drift by at a twentieth of the ground's pace and the
// hills and the town at a quarter.
constexpr FarLayer kRunLayers[] = {{3, kGroundSpeed / 20}, {4, kGroundSpeed / 4}};
constexpr int kRunBackground = 1;

std::span<const FarLayer> FarLayers(int image) {
    if (image == kRunBackground) return kRunLayers;
    return {};
}

// Drawn from runDistance alone, so nothing the run keeps changes with it.
void DrawFarLayer(const FarLayer& layer, const int (&handles)[kBackgroundCells]) {
    const double offset = std::fmod(runDistance * layer.weight, kPictureWidth);
    DrawCentred(256 - offset, 192, handles[layer.cell]);
    DrawCentred(256 - offset + kPictureWidth, 192, handles[layer.cell]);
}

}  // namespace

void C_haikei::draw() {
    const int image = CurrentStage().bgImage;
    if (image < 0 || image >= kBackgroundCells) return;
    DrawCentred(256, 192, bgHandles[image]);
    for (const FarLayer& layer : FarLayers(image)) DrawFarLayer(layer, bgHandles);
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
