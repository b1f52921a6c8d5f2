#include "world/hit_test.h"

#include <algorithm>

#include "common/assists.h"
#include "world/objlist.h"

namespace {

struct Rect {
    double left, right, top, bottom;
};

// A box in world space; facing left (dir 0 or less) mirrors it about the object's x.
Rect WorldRect(const C_obj& o, const HitBox& box) {
    if (o.dir > 0) return {o.x + box.x1, o.x + box.x2, o.y + box.y1, o.y + box.y2};
    return {o.x - box.x2, o.x - box.x1, o.y + box.y1, o.y + box.y2};
}

bool Overlap(const Rect& a, const Rect& b) {
    return !(b.right < a.left || b.left > a.right || a.top > b.bottom || a.bottom < b.top);
}

int BoxCount(const C_obj& o) { return std::clamp(o.hitBoxCount, 0, C_obj::kMaxHitBoxes); }

}  // namespace

std::optional<ContactPoint> ContactPlace(const C_obj& a, const C_obj& b) {
    for (int i = 0; i < BoxCount(b); ++i) {
        const Rect rb = WorldRect(b, b.hitBoxes[i]);
        for (int j = 0; j < BoxCount(a); ++j) {
            const Rect ra = WorldRect(a, a.hitBoxes[j]);
            if (!Overlap(ra, rb)) continue;
            const double middleX = (std::max(ra.left, rb.left) + std::min(ra.right, rb.right)) / 2;
            const double middleY = (std::max(ra.top, rb.top) + std::min(ra.bottom, rb.bottom)) / 2;
            return ContactPoint{middleX - a.x, middleY - a.y};
        }
    }
    return std::nullopt;
}

bool HitTest(const C_obj& a, const C_obj& b) { return ContactPlace(a, b).has_value(); }

void ContactPlayer(const C_obj& thing) {
    if (runAssists.invincible) return;  // things pass through the cat
    for (C_obj* o : objList) {
        if (o->state != kStateActive || o->name != "zenta") continue;
        const auto touch = ContactPlace(*o, thing);
        auto* player = dynamic_cast<C_chara*>(o);
        if (!touch || !player || player->damageTimer > 0) continue;
        player->touchX = touch->x;
        player->touchY = touch->y;
        player->damage(1);
    }
}
