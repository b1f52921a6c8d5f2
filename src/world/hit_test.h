// Contact between characters, decided by their hit boxes.
#pragma once

#include "world/obj.h"

// True when some box of a overlaps some box of b; edges that only touch count as overlapping.
bool HitTest(const C_obj& a, const C_obj& b);

// A thing's contact test: every player in the list that it touches and that can be hurt right
// now takes one damage.
void ContactPlayer(const C_obj& thing);
