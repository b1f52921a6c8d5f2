#include "actors/hit_flash.h"

#include "common/handles.h"

namespace {

constexpr int kCelHitFlash = 14;  // character sheet: the burst, drawn round its cell's middle

}  // namespace

void DrawHitFlash(const C_chara& sprite, double x, double y, int frames) {
    if (frames < 0 || frames >= kHitFlashFrames) return;
    const int opacity = 255 * (kHitFlashFrames - frames) / kHitFlashFrames;
    sprite.drawPicture(charaHandles[kCelHitFlash], opacity, x, y);
}
