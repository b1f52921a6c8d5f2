// The base of every game object, and the sprite character most objects are.
#pragma once

#include <string>

// A contact box as offsets from the object's centre, for an object facing right; facing left,
// the x range is mirrored about the centre.
struct HitBox {
    double x1 = 0.0;  // left edge
    double x2 = 0.0;  // right edge
    double y1 = 0.0;  // top edge
    double y2 = 0.0;  // bottom edge
};

// An object's life: scenery stays for the whole program; an active object is updated and
// drawn until it asks to go; the removal pass marks it and destroys it one pass later.
inline constexpr int kStateScenery = 0;
inline constexpr int kStateActive = 1;
inline constexpr int kStateRemovalRequested = 2;
inline constexpr int kStateBeingRemoved = 3;

class C_obj {
  public:
    static constexpr int kMaxHitBoxes = 5;

    virtual ~C_obj() = default;
    virtual void update() {}
    virtual void draw() {}
    virtual void kill() {}
    virtual void damage(int /*amount*/) {}
    // How deep the draw pass draws the object: its drawOrder (larger is further back), unless
    // for a moment it is shown in front of or behind its neighbours. Drawing only: the object
    // keeps its place in the list.
    virtual int drawDepth() const { return drawOrder; }

    void clearHitBoxes();
    // Arguments in the order left, top, right, bottom; a sixth box is ignored.
    void addHitBox(double x1, double y1, double x2, double y2);

    int drawOrder = 0;  // larger is drawn earlier, further back
    int state = kStateScenery;
    int updateOrder = 0;  // smaller is updated earlier
    double x = 0.0;       // centre, world pixels
    double y = 0.0;
    double dir = 0.0;    // above 0 faces right, otherwise left
    double vy = 0.0;     // pixels per frame, downward positive
    double halfW = 0.0;  // half size of the box that meets the tile map
    double halfH = 0.0;
    std::string name;
    HitBox hitBoxes[kMaxHitBoxes]{};
    int hitBoxCount = 0;
};

class C_chara : public C_obj {
  public:
    C_chara();
    void draw() override;  // the sprite: `graph` at the centre, with alpha, scale and angle
    // A picture drawn as the sprite is, at its place (moved by the offset) with its scale and
    // angle, at that opacity.
    void drawPicture(int handle, int opacity, double offsetX = 0.0, double offsetY = 0.0) const;

    // Advances the animation by one tick and returns the cel to show.
    int animate();

    double landMargin = 0.0;  // how far above the ground still counts as landed (x2)
    double standSlope = 0.0;  // radians, the slope stood on; 0 is level
    double groundY = 800.0;   // ground height found by the last tile-map query
    double groundSlope = 0.0;
    int hp = 0;
    int damageTimer = 0;
    // Where a thing last hurt this sprite, from its centre: the place the drawing shows the hit.
    double touchX = 0.0;
    double touchY = 0.0;
    int graph = 0;  // image handle
    int phase = 0;
    int animCount = -1;  // negative: the next animate starts over
    double scale = 1.0;
    double angle = 0.0;  // degrees, clockwise on screen
    int alpha = 255;
    int animFrame = 0;
    int animFirst = 0;
    int animLast = 0;
    int animWait = 0;
    int animMode = 0;  // kAnimPingPong, kAnimLoop or kAnimOnce
    int animPrevFirst = 0;
    int animPrevLast = 0;
    int animPrevMode = 0;
};

inline constexpr int kAnimPingPong = 0;
inline constexpr int kAnimLoop = 1;
inline constexpr int kAnimOnce = 2;
