#include "actors/displays.h"

#include <algorithm>

#include "actors/run_state.h"
#include "platform/graphics.h"
#include "shell/assets.h"
#include "world/camera.h"

namespace {

constexpr int kSeparatorCell = 10;
constexpr int kUnitCell = 11;
constexpr int kMaxDistance = 99999;
constexpr int kLifeGaugeCell = 12;  // cells 12..15 show 0..3 lives

void DrawCell(double x, double y, int cell, double scale) {
    DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y),
                   static_cast<double>(static_cast<float>(scale)), 0.0, smallHandles[cell], 1, 0);
}

}  // namespace

std::array<int, 8> TimeCells(int milliseconds) {
    const int t = std::clamp(milliseconds, 0, kMaxRunTime);
    const int minutes = t / 60000;
    const int seconds = t % 60000 / 1000;
    const int millis = t % 1000;
    return {minutes,        kSeparatorCell, seconds / 10,     seconds % 10,
            kSeparatorCell, millis / 100,   millis / 10 % 10, millis % 10};
}

std::array<int, 6> DistanceCells(int distance) {
    const int n = std::clamp(distance, 0, kMaxDistance);
    return {n / 10000, n / 1000 % 10, n / 100 % 10, n / 10 % 10, n % 10, kUnitCell};
}

void DrawTimeDigits(double left, double y, int milliseconds, double scale) {
    double x = left + 16;
    for (const int cell : TimeCells(milliseconds)) {
        DrawCell(x, y, cell, scale);
        x += 16;
    }
}

// The unit stands a little apart from the digits.
void DrawDistanceDigits(double left, double y, int distance, double scale) {
    const auto cells = DistanceCells(distance);
    double x = left + 48;
    for (std::size_t i = 0; i < 5; ++i) {
        DrawCell(x, y, cells[i], scale);
        x += 16;
    }
    DrawCell(left + 138, y, cells[5], scale);
}

C_life::C_life() {
    x = 64;
    y = 32;
    drawOrder = 40;
    name = "life";
}

void C_life::update() {
    if (lifeCount >= -kLifeGaugeCell && lifeCount <= 3) {
        graph = enemyHandles[kLifeGaugeCell + lifeCount];
    }
}

void SetUpScreenDisplay(C_chara& display, const char* name) {
    display.x = 200;
    display.y = 24;
    display.drawOrder = 5;
    display.updateOrder = 200;
    display.name = name;
}

void KeepOnScreen(C_obj& display) {
    display.x = camX + 150;
    display.y = camY + 32;
}

C_score::C_score() { SetUpScreenDisplay(*this, "score"); }

void C_score::update() { KeepOnScreen(*this); }

void C_score::draw() {
    if (gameMode == kModeEndless) {
        DrawDistanceDigits(x - camX, y - camY, static_cast<int>(runDistance / 20.0), scale);
    } else {
        DrawTimeDigits(x - camX, y - camY, runTime, scale);
    }
}
