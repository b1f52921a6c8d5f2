// The game's pictures and sounds as every object reads them: handles loaded once at start-up
// and kept for the whole run.
#pragma once

inline constexpr int kCharaCells = 32;
inline constexpr int kBigCells = 4;
inline constexpr int kSmallCells = 192;
inline constexpr int kMenuCells = 24;
inline constexpr int kEnemyCells = 24;
inline constexpr int kBackgroundCells = 15;

extern int charaHandles[kCharaCells];     // the player and the rival
extern int charaHandlesRev[kCharaCells];  // the same cells mirrored, for facing left
extern int bigHandles[kBigCells];         // full-screen pictures
extern int smallHandles[kSmallCells];     // digits, items, signs
extern int menuHandles[kMenuCells];       // one menu picture per cursor position
extern int enemyHandles[kEnemyCells];
inline constexpr int kPanelCells = 2;
extern int panelHandles[kPanelCells];  // the options screen's card, and its chosen row's bar     //
                                       // things, goal, countdown, life gauge, things' motion

extern int seJanp, seTomar, seAito, seTdamage, seMawa, seThunder, seKansei, seDo, seSo;

// Sound effects always play the same way: volume 200 of 255, once, from the start.
void PlaySe(int handle);
