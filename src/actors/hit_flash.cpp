#include "actors/hit_flash.h"

#include "common/handles.h"
#include "common/sheet_cells.h"

void DrawHitFlash(const C_chara& sprite, double x, double y, int frames) {
    if (frames < 0 || frames >= kHitFlashFrames) return;
    const int opacity = 255 * (kHitFlashFrames - frames) / kHitFlashFrames;
    sprite.drawPicture(charaHandles[chara_cell::kHitFlash], opacity, x, y);
}
