#include "actors/hit_flash.h"

#include "common/assists.h"
#include "common/handles.h"
#include "common/sheet_cells.h"

namespace {

constexpr int kSoftFlash = 110;  // with reduced flashing

}  // namespace

void DrawHitFlash(const C_chara& sprite, double x, double y, int frames) {
    if (frames < 0 || frames >= kHitFlashFrames) return;
    const int strongest = runAssists.reducedFlashing ? kSoftFlash : 255;
    const int opacity = strongest * (kHitFlashFrames - frames) / kHitFlashFrames;
    sprite.drawPicture(charaHandles[chara_cell::kHitFlash], opacity, x, y);
}
