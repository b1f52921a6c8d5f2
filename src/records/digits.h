// The number layouts of the time and distance displays, shared by the run's score and the
// high-score table. Both displays stand at a fixed place on the screen, whatever the camera,
// and are updated after everything else.
#pragma once

#include <array>
#include <string>

#include "world/obj.h"

void SetUpScreenDisplay(C_chara& display, const char* name);
void KeepOnScreen(C_obj& display);

// The small-sheet cells that show a time as m:ss.mmm, from 0:00.000 to 9:59.999: a colon after
// the minutes and a decimal point before the milliseconds, the way race times are written, so
// it cannot read as hours, minutes and seconds. Times outside are clamped.
std::array<int, 8> TimeCells(int milliseconds);
// The cells of a time not kept yet, -:--.---: a dash in every digit's place.
std::array<int, 8> NoTimeCells();
// The cells of a distance: five digits with leading zeros, then the unit; clamped to 0..99999.
std::array<int, 6> DistanceCells(int distance);

// "m:ss.mmm", as the clock shows a time.
std::string TimeText(int milliseconds);
// A time in 32-pixel cells 16 pixels apart, the minutes digit centred at (left + 16, y).
void DrawTimeDigits(double left, double y, int milliseconds, double scale);
// The same places for a time not kept yet.
void DrawNoTime(double left, double y, double scale);
// A distance's digits centred from left + 48 to left + 112, then the unit at left + 138.
void DrawDistanceDigits(double left, double y, int distance, double scale);
// The cells of a distance not run yet, -----m, and their places.
std::array<int, 6> NoDistanceCells();
void DrawNoDistance(double left, double y, double scale);
