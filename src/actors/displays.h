// The run's displays: lives, and the time or distance; and the digit layouts they share with
// the high-score screen.
#pragma once

#include "world/obj.h"

class C_life : public C_chara {
public:
    C_life();
    void update() override;
};

class C_score : public C_chara {
public:
    C_score();
    void update() override;
    void draw() override;
};

// A time as m:ss:mmm in 32-pixel digit cells 16 pixels apart, the minutes digit centred at
// (left + 16, y). Shown from 0:00:000 to 9:59:999; times outside are clamped.
void DrawTimeDigits(double left, double y, int milliseconds, double scale);
// A distance as five digits centred from left + 48 to left + 112, then the unit at left + 138.
// Shown from 00000 to 99999; distances outside are clamped.
void DrawDistanceDigits(double left, double y, int distance, double scale);
