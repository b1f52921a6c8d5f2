/*
 * Turns times and distances into indices of small-sheet cells and draws them at fixed offsets from
 * a left edge. The *Cells functions build the cell arrays, including the dash forms for no record.
 * The Draw functions pass those arrays to DrawTimeCells or DrawDistanceCells, which place each
 * cell through DrawCell. SetUpScreenDisplay and KeepOnScreen place the display object itself.
 */
#include "records/digits.h"

#include <algorithm>
#include <cstdio>

#include "common/handles.h"
#include "common/run_state.h"
#include "common/sheet_cells.h"
#include "platform/graphics.h"
#include "world/camera.h"
#include "world/draw_order.h"

namespace {

using small_cell::kColon;
using small_cell::kDash;
using small_cell::kDecimalPoint;
using small_cell::kUnit;

// Digit cells are taken as consecutive from kDigitZero, so 7 becomes kDigitZero + 7.
int Digit(int value) { return small_cell::kDigitZero + value; }

void DrawCell(double x, double y, int cell, double scale) {
    DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y),
                   static_cast<double>(static_cast<float>(scale)), 0.0, smallHandles[cell], 1, 0);
}

void DrawTimeCells(double left, double y, const std::array<int, 8>& cells, double scale) {
    // Places eight cells, from left + 16 to left + 128.
    double x = left + 16;
    for (const int cell : cells) {
        DrawCell(x, y, cell, scale);
        x += 16;
    }
}

}  // namespace

void SetUpScreenDisplay(C_chara& display, const char* name) {
    display.x = 200;
    display.y = 24;
    display.drawOrder = kDrawScreenDisplays;
    display.updateOrder = 200;
    display.name = name;
}

void KeepOnScreen(C_obj& display) {
    // The position is offset from the camera on each call, so the display keeps the same place on
    // screen as the view moves.
    display.x = camX + 150;
    display.y = camY + 32;
}

std::array<int, 8> TimeCells(int milliseconds) {
    const int t = std::clamp(milliseconds, 0, kMaxRunTime);
    const int minutes = t / 60000;
    const int seconds = t % 60000 / 1000;
    const int millis = t % 1000;
    // For example, 83456 ms gives 1, colon, 2, 3, point, 4, 5, 6, read as 1:23.456. The clamp
    // keeps the minutes to the one digit the layout has room for.
    return {Digit(minutes),          kColon,
            Digit(seconds / 10),     Digit(seconds % 10),
            kDecimalPoint,           Digit(millis / 100),
            Digit(millis / 10 % 10), Digit(millis % 10)};
}

std::array<int, 8> NoTimeCells() {
    return {kDash, kColon, kDash, kDash, kDecimalPoint, kDash, kDash, kDash};
}

std::array<int, 6> DistanceCells(int distance) {
    const int n = std::clamp(distance, 0, kMaxScore);
    // For example, 512 gives 0, 0, 5, 1, 2 and then the unit.
    return {Digit(n / 10000),   Digit(n / 1000 % 10), Digit(n / 100 % 10),
            Digit(n / 10 % 10), Digit(n % 10),        kUnit};
}

std::string TimeText(int milliseconds) {
    const int t = std::clamp(milliseconds, 0, kMaxRunTime);
    char text[16];
    // t / 1000 % 60 gives the same seconds as t % 60000 / 1000 in TimeCells.
    std::snprintf(text, sizeof text, "%d:%02d.%03d", t / 60000, t / 1000 % 60, t % 1000);
    return text;
}

void DrawTimeDigits(double left, double y, int milliseconds, double scale) {
    DrawTimeCells(left, y, TimeCells(milliseconds), scale);
}

void DrawNoTime(double left, double y, double scale) {
    DrawTimeCells(left, y, NoTimeCells(), scale);
}

std::array<int, 6> NoDistanceCells() { return {kDash, kDash, kDash, kDash, kDash, kUnit}; }

namespace {

// The unit stands a little apart from the digits.
void DrawDistanceCells(double left, double y, const std::array<int, 6>& cells, double scale) {
    double x = left + 48;
    for (std::size_t i = 0; i < 5; ++i) {
        DrawCell(x, y, cells[i], scale);
        x += 16;
    }
    // The unit sits 26 pixels past the last digit at left + 112, while the digits are 16 apart.
    DrawCell(left + 138, y, cells[5], scale);
}

}  // namespace

void DrawDistanceDigits(double left, double y, int distance, double scale) {
    DrawDistanceCells(left, y, DistanceCells(distance), scale);
}

void DrawNoDistance(double left, double y, double scale) {
    DrawDistanceCells(left, y, NoDistanceCells(), scale);
}
