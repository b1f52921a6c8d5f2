// Loading a stage: its map file into the tile map, its objects, its music.
#pragma once

#include <string>

inline constexpr int kMusicCount = 1;
extern int musicHandles[kMusicCount];  // entry 0: the running tune
extern int musicHandle;                // the stage music started last; -1 for none

// Reads "./csv/<stage name>.csv" into the map of the current stage, creates the objects its
// cells name, and starts the stage's music.
void LoadStageMap();
// Starts the current stage's music if it came after the stage started (the web page brings the
// sounds later), unless the stage has none or started it.
void StartArrivedStageMusic();

// Makes the object a map cell names at (x, y). The game's objects live in the folders above
// the stage, so start-up hands the loader the factory that knows them all.
using ObjectFactory = void (*)(const std::string& name, double x, double y);
void SetObjectFactory(ObjectFactory factory);

// How one cell text of a map file reads: a tile number, or an object name and a tile number.
struct CellText {
    int value = -1;
    bool spawns = false;  // the text names an object
    std::string name;
};
CellText ReadCellText(const std::string& text);
