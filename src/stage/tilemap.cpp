#include "stage/tilemap.h"

#include <cmath>

#include "common/screen.h"
#include "platform/graphics.h"
#include "stage/stage_table.h"
#include "world/camera.h"

C_map mapObject;

namespace {

constexpr double kNoGround = 8000.0;

// Truncation toward zero, as a plain conversion to int.
int T(double v) { return static_cast<int>(v); }
int Wrap(int i, int n) { return ((i % n) + n) % n; }
double CellTop(double y) { return std::floor(y / kCellSize) * kCellSize; }

bool InRange(int v, int first, int last) { return v >= first && v <= last; }
bool IsSolid(int v) { return InRange(v, 0, 159); }
bool IsPlatform(int v) { return InRange(v, 160, 179); }
bool IsRising45(int v) { return InRange(v, 192, 203); }
bool IsFalling45(int v) { return InRange(v, 204, 211); }

bool IsRisingSlope(int v) {
    return IsRising45(v) || InRange(v, 352, 364) || InRange(v, 384, 396) || InRange(v, 480, 492) ||
           InRange(v, 512, 524);
}

bool IsFallingSlope(int v) {
    return IsFalling45(v) || InRange(v, 416, 428) || InRange(v, 448, 460) || InRange(v, 544, 556) ||
           InRange(v, 576, 588);
}

// The slope families: gentle slopes climb one cell over two cells across, steep ones two cells
// within one. `height` gives the ground inside the cell from its top and the x in the cell.
struct SlopeGroup {
    int first;
    int last;
    double angle;
    double (*height)(double top, int xm);
};

const double kGentle = std::tan(0.4636476011428293);
const double kSteep = std::tan(1.1071486988571708);

const SlopeGroup kSlopes[] = {
    {192, 203, 0.78539815, [](double top, int xm) { return top + 32 - xm; }},
    {204, 211, -0.78539815, [](double top, int xm) { return top + xm; }},
    {352, 364, 0.4636476011428293, [](double top, int xm) { return top + 32 - kGentle * xm; }},
    {384, 396, 0.4636476011428293,
     [](double top, int xm) { return top + 32 - kGentle * (xm + 32); }},
    {512, 524, 1.1071486988571708, [](double top, int xm) { return top + 32 - kSteep * xm; }},
    {480, 492, 1.1071486988571708, [](double top, int xm) { return top + 64 - kSteep * xm; }},
    {416, 428, 0.4636476011428293, [](double top, int xm) { return top + kGentle * (xm + 32); }},
    {448, 460, 0.4636476011428293, [](double top, int xm) { return top + kGentle * xm; }},
    {576, 588, 1.1071486988571708, [](double top, int xm) { return top - 32 + kSteep * xm; }},
    {544, 556, 1.1071486988571708, [](double top, int xm) { return top + kSteep * xm; }},
};

const SlopeGroup* SlopeOf(int v) {
    for (const SlopeGroup& group : kSlopes) {
        if (InRange(v, group.first, group.last)) return &group;
    }
    return nullptr;
}

// Flat ground at probe height g: a block with a free top, or the block at the foot of a 45
// degree slope, or (lower probe only) a platform.
bool FlatGroundAt(const C_chara& c, double g, bool lowerProbe) {
    const double xr = c.x + c.halfW - 1;
    const double xl = c.x - c.halfW + 1;
    const int middle = CellAt(c.x, g);
    const int right = CellAt(xr, g);
    const int left = CellAt(xl, g);
    const bool level = c.standSlope == 0;
    return (IsSolid(middle) && !IsFloorCell(c.x, g - 32)) ||
           (IsSolid(right) && !IsFloorCell(xr, g - 32) && level) ||
           (IsSolid(right) && IsRising45(CellAt(xr, g - 32)) && !IsSolid(CellAt(xr - 32, g))) ||
           (IsSolid(left) && !IsFloorCell(xl, g - 32) && level) ||
           (IsSolid(left) && IsFalling45(CellAt(xl, g - 32)) && !IsSolid(CellAt(xl + 32, g))) ||
           (lowerProbe && (IsPlatform(middle) || IsPlatform(right) || IsPlatform(left)));
}

// Finds the ground at the upper, then the lower probe; false when neither has any.
bool FindGround(C_chara& c) {
    const double feet = c.y + c.halfH;
    for (const double g : {feet - 16, feet + 16}) {
        if (const SlopeGroup* slope = SlopeOf(CellAt(c.x, g))) {
            c.groundY = slope->height(CellTop(g), T(c.x) % kCellSize);
            c.groundSlope = slope->angle;
            return true;
        }
        if (FlatGroundAt(c, g, g > feet - 16)) {
            c.groundY = CellTop(g);
            c.groundSlope = 0;
            return true;
        }
    }
    return false;
}

// A solid block at the edge is a wall unless the cell inside it is solid too, or a slope
// leading up onto it.
bool WallAt(const C_chara& c, double edge, double inner, bool (*exempt)(int)) {
    const double heights[] = {c.y, c.y + c.halfH - 1, c.y - c.halfH + 1, c.y + c.halfH / 2,
                              c.y - c.halfH / 2};
    for (const double h : heights) {
        const int inside = CellAt(inner, h);
        if (IsSolid(CellAt(edge, h)) && !IsSolid(inside) && !exempt(inside)) return true;
    }
    return false;
}

}  // namespace

int CellAt(double x, double y) {
    const StageInfo& stage = CurrentStage();
    const int column = Wrap(T(x / kCellSize), stage.width);
    const int row = Wrap(T(y / kCellSize), stage.height);
    return mapObject.mapCells[row][column];
}

bool IsFloorCell(double x, double y) {
    const int v = CellAt(x, y);
    return IsSolid(v) || IsRising45(v) || IsFalling45(v);
}

bool GroundCheck(C_chara& c) {
    c.groundY = kNoGround;
    FindGround(c);
    return c.y >= c.groundY - 2 * c.landMargin - c.halfH && c.vy >= 0;
}

bool WallRight(const C_chara& c) {
    const double edge = c.x + c.halfW;
    return WallAt(c, edge, edge - 32, IsRisingSlope);
}

bool WallLeft(const C_chara& c) {
    const double edge = c.x - c.halfW;
    return WallAt(c, edge, edge + 32, IsFallingSlope);
}

// The right edge ends on the first pixel column of the wall cell, the left edge on the last.
void PushOutOfWalls(C_chara& c) {
    if (WallRight(c)) c.x = std::floor((c.x + c.halfW) / kCellSize) * kCellSize - c.halfW;
    if (WallLeft(c)) c.x = std::floor((c.x - c.halfW) / kCellSize) * kCellSize + c.halfW + 31;
}

// Draws every cell on screen and one more on each side, wrapping the map.
void C_map::draw() {
    if (!FrameDrawn()) return;  // a cell of every tile on screen: the most calls of a frame
    const StageInfo& stage = CurrentStage();
    const int firstRow = -1 - T(-camY / kCellSize);
    const int endRow = 1 - T(-(camY + kScreenHeight) / kCellSize);
    const int firstColumn = -1 - T(-camX / kCellSize);
    const int endColumn = 1 - T(-(camX + kScreenWidth) / kCellSize);
    for (int i = firstRow; i < endRow; ++i) {
        for (int j = firstColumn; j < endColumn; ++j) {
            const int v = mapCells[Wrap(i, stage.height)][Wrap(j, stage.width)];
            if (v < 0 || v >= kTileSlots) continue;
            DrawGraphF(static_cast<float>(j * kCellSize - camX),
                       static_cast<float>(i * kCellSize - camY), tileHandles[v], 1);
        }
    }
}
