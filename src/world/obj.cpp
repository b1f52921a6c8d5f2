#include "world/obj.h"

#include "platform/graphics.h"
#include "world/camera.h"

double camX = 0.0;
double camY = 0.0;

namespace {

// The game turns degrees into radians with this value, not a more precise pi.
constexpr double kPi = 3.1415926;

}  // namespace

void C_obj::clearHitBoxes() {
    for (HitBox& box : hitBoxes) box = HitBox{};
    hitBoxCount = 0;
}

void C_obj::addHitBox(double x1, double y1, double x2, double y2) {
    if (hitBoxCount < 0 || hitBoxCount >= kMaxHitBoxes) return;
    hitBoxes[hitBoxCount] = HitBox{x1, x2, y1, y2};
    ++hitBoxCount;
}

C_chara::C_chara() {
    name = "noname";
    state = kStateActive;
    vy = 0.0;
    clearHitBoxes();
}

void C_chara::draw() { drawPicture(graph, alpha); }

void C_chara::drawPicture(int handle, int opacity, double offsetX, double offsetY) const {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, opacity);
    const auto screenX = static_cast<float>(x + offsetX - camX);
    const auto screenY = static_cast<float>(y + offsetY - camY);
    const double drawScale = static_cast<float>(scale);
    const double radians = static_cast<float>(angle * kPi / 180);
    DrawRotaGraphF(screenX, screenY, drawScale, radians, handle, 1, 0);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

int C_chara::animate() {
    const auto remember = [this] {
        animPrevFirst = animFirst;
        animPrevLast = animLast;
        animPrevMode = animMode;
    };
    if (animCount < 0) {
        remember();
        animCount = 0;
    }
    if (animFirst != animPrevFirst || animLast != animPrevLast || animMode != animPrevMode) {
        animCount = 0;
        remember();
    }
    if (animFirst == animLast) return animFirst;

    const int span = animLast - animFirst;
    int cel = 0;
    if (animMode != kAnimPingPong) {
        cel = animFirst + (animCount % ((span + 1) * animWait)) / animWait;
    } else {
        const int k = animFirst + (animCount % (2 * span * animWait)) / animWait;
        cel = k > animLast ? 2 * animLast - k : k;
    }
    if (!(animMode == kAnimOnce && cel == animLast)) ++animCount;
    return cel;
}
