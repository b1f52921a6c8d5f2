// The tile map: the ground the player runs on, its drawing and its collision queries.
// The map wraps around in both directions.
#pragma once

#include "world/obj.h"

inline constexpr int kMapCells = 256;
inline constexpr int kTileSlots = 1230;
inline constexpr int kTileSheetTiles = 768;
inline constexpr int kCellSize = 32;

class C_map : public C_obj {
  public:
    void draw() override;

    int mapCells[kMapCells][kMapCells];  // [row][column]; negative values are empty cells
    int tileHandles[kTileSlots];         // pictures of tile numbers 0..767; the rest show nothing
};

extern C_map mapObject;

int CellAt(double x, double y);
bool IsFloorCell(double x, double y);
// Looks for ground under the character's feet and stores its height and slope in the
// character; true when the character stands on it.
bool GroundCheck(C_chara& c);
bool WallRight(const C_chara& c);
bool WallLeft(const C_chara& c);
void PushOutOfWalls(C_chara& c);
