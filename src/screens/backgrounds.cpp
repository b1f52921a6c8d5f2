#include "screens/backgrounds.h"

#include <cmath>
#include <span>

#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "platform/graphics.h"
#include "stage/stage_table.h"
#include "world/draw_order.h"

C_haikei haikeiObject;

namespace {

constexpr double kPictureWidth = kScreenWidth;
constexpr double kPictureY = 193;  // the scrolling picture, one pixel below the screen's centre

void DrawCentred(double x, double y, int handle) {
    DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y), 1.0, 0.0, handle, 1, 0);
}

// A picture that repeats left to right: two copies side by side cover the screen while x runs
// from 256 down to -256.
void DrawSideBySide(double x, double y, int handle) {
    DrawCentred(x, y, handle);
    DrawCentred(x + kPictureWidth, y, handle);
}

// A far layer of a stage background: a picture that repeats left to right and scrolls with the
// run at a fraction of the ground's pace, so the scenery has depth.
struct FarLayer {
    int cell;       // in the background sheet
    double weight;  // pixels moved per pixel of runDistance; the ground moves kGroundSpeed
};

// The run's sky stands still; its clouds drift by at a twentieth of the ground's pace and the
// hills and the town at a quarter.
constexpr FarLayer kRunLayers[] = {{bg_cell::kRunClouds, kGroundSpeed / 20},
                                   {bg_cell::kRunHills, kGroundSpeed / 4}};

std::span<const FarLayer> FarLayers(int image) {
    if (image == bg_cell::kRun) return kRunLayers;
    return {};
}

// Drawn from runDistance alone, so nothing the run keeps changes with it.
void DrawFarLayer(const FarLayer& layer, const int (&handles)[kBackgroundCells]) {
    const double offset = std::fmod(runDistance * layer.weight, kPictureWidth);
    DrawSideBySide(kScreenCentreX - offset, kScreenCentreY, handles[layer.cell]);
}

}  // namespace

void C_haikei::draw() {
    const int image = CurrentStage().bgImage;
    if (image < 0 || image >= kBackgroundCells) return;
    DrawCentred(kScreenCentreX, kScreenCentreY, bgHandles[image]);
    for (const FarLayer& layer : FarLayers(image)) DrawFarLayer(layer, bgHandles);
}

C_backimg::C_backimg() {
    x = kScreenCentreX;
    y = kPictureY;
    drawOrder = kDrawGround;
    name = "backimg";
}

void C_backimg::update() {
    graph = bigHandles[big_cell::kGround];
    if (playState != kPlayRunning) return;
    x -= gameSpeed * kGroundSpeed;
    if (x + kPictureWidth / 2 <= 0) x = kPictureWidth / 2;
}

void C_backimg::draw() { DrawSideBySide(x, y, graph); }
