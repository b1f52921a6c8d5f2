#include "stage/fades.h"

#include <memory>

#include "common/loop_mode.h"
#include "platform/graphics.h"
#include "stage/stage_table.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr int kFadeStep = 5;  // 51 updates from clear to black

// A black box a pixel larger than the screen on every side, over everything.
void DrawFadeBox(int alpha) {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    DrawBox(-1, -1, 513, 385, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

}  // namespace

C_feedout::C_feedout(int target) : targetStage(target) {
    name = "feedout";
    drawOrder = kDrawFades;
    alpha = 0;
}

// Once black: switch the stage, then (in the new stage) start the fade-in, and go.
void C_feedout::update() {
    if (alpha < 255) {
        alpha += kFadeStep;
        return;
    }
    if (fadeFrames == 0) {
        stageNo = targetStage;
        loopMode = kLoopResetScene;
    } else if (fadeFrames == 1) {
        PushObject(std::make_unique<C_feedin>());
    } else if (fadeFrames >= 3) {
        state = kStateRemovalRequested;
    }
    ++fadeFrames;
}

void C_feedout::draw() { DrawFadeBox(alpha); }

C_feedin::C_feedin() {
    name = "feed";
    drawOrder = kDrawFades;
    alpha = 255;
}

void C_feedin::update() {
    if (alpha <= 0) {
        state = kStateRemovalRequested;
        return;
    }
    alpha -= kFadeStep;
}

// The new stage comes out of the dark at once and the last shade lifts slowly: the box's
// darkness is the cube of the fade's alpha, so half a second in, when a run's countdown shows
// its first number, the screen is nearly light (alpha 110 draws as 20). Drawing only: the alpha
// steps as before.
void C_feedin::draw() { DrawFadeBox(alpha * alpha * alpha / (255 * 255)); }
