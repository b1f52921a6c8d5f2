// The game's pictures and sounds, loaded once at start-up and kept for the whole run.
#pragma once

#include <span>

inline constexpr int kCharaCells = 32;
inline constexpr int kBigCells = 4;
inline constexpr int kSmallCells = 192;
inline constexpr int kMenuCells = 24;
inline constexpr int kEnemyCells = 16;
inline constexpr int kBackgroundCells = 15;

extern int charaHandles[kCharaCells];     // the player and the rival
extern int charaHandlesRev[kCharaCells];  // the same cells mirrored, for facing left
extern int bigHandles[kBigCells];         // full-screen pictures
extern int smallHandles[kSmallCells];     // digits, items, signs
extern int menuHandles[kMenuCells];       // one menu picture per cursor position
extern int enemyHandles[kEnemyCells];     // things, goal, countdown, life gauge

extern int seJanp, seTomar, seAito, seTdamage, seMawa, seThunder, seKansei, seDo, seSo;

// A picture sheet: its file, its grid, and where its handles go.
struct SheetFile {
    const char* path;
    const char* shortName;  // the name replays use for it
    int* handles;
    int cells;
    int across;
    int down;
    int cellWidth;
    int cellHeight;
    bool mirrored;
};

struct SoundFile {
    const char* path;
    int* handle;
};

std::span<const SheetFile> SheetFiles();
std::span<const SoundFile> SoundFiles();

// Loads every sheet and sound, gives the shared globals their start values, reads the button
// map and sets up the stage table.
void LoadAssets();

// Sound effects always play the same way: volume 200 of 255, once, from the start.
void PlaySe(int handle);
