// The run's displays: lives, and the time or distance; and the digit layouts they share with
// the high-score screen.
#pragma once

#include <array>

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

// The time or distance displays (the run's score and the high-score table) stand at a fixed
// place on the screen, whatever the camera, and are updated after everything else.
void SetUpScreenDisplay(C_chara& display, const char* name);
void KeepOnScreen(C_obj& display);

// The small-sheet cells that show a time as m:ss:mmm, from 0:00:000 to 9:59:999; times
// outside are clamped.
std::array<int, 8> TimeCells(int milliseconds);
// The cells of a distance: five digits with leading zeros, then the unit; clamped to 0..99999.
std::array<int, 6> DistanceCells(int distance);

// A time in 32-pixel cells 16 pixels apart, the minutes digit centred at (left + 16, y).
void DrawTimeDigits(double left, double y, int milliseconds, double scale);
// A distance's digits centred from left + 48 to left + 112, then the unit at left + 138.
void DrawDistanceDigits(double left, double y, int distance, double scale);
