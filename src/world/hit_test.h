// Contact between characters, decided by their hit boxes.
#pragma once

#include <optional>

#include "world/obj.h"

// True when some box of a overlaps some box of b; edges that only touch count as overlapping.
bool HitTest(const C_obj& a, const C_obj& b);

// Where a and b meet: the middle of the overlap of the first pair of their boxes that
// overlaps, as an offset from a's centre; nothing when they do not touch.
struct ContactPoint {
    double x = 0.0;
    double y = 0.0;
};
std::optional<ContactPoint> ContactPlace(const C_obj& a, const C_obj& b);

// A thing's contact test: every player in the list that it touches and that can be hurt right
// now takes one damage, and keeps where it was touched (touchX, touchY) for its drawing.
void ContactPlayer(const C_obj& thing);
