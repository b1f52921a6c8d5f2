// The impact a player sees when a thing hits the cat: a burst centred on the place where the two
// met, fading out over a fifth of a second. Drawing only.
#pragma once

#include "world/obj.h"

inline constexpr int kHitFlashFrames = 12;

// Draws the burst over `sprite`, centred at the offset (x, y) from its centre, `frames` frames
// after the hit; from kHitFlashFrames on nothing is drawn.
void DrawHitFlash(const C_chara& sprite, double x, double y, int frames);
