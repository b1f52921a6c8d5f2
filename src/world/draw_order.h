// Where each kind of object lies in the picture: its drawOrder. The draw pass draws the larger
// orders first, further back; objects of one order keep their order in the list. From the back
// to the front:
#pragma once

inline constexpr int kDrawBackground = 3000;  // the stage's background picture
inline constexpr int kDrawTileMap = 1000;
inline constexpr int kDrawGround = 100;  // the scrolling ground picture
inline constexpr int kDrawGhost = 80;    // a course's best run, drawn without being an object
inline constexpr int kDrawThings = 60;
inline constexpr int kDrawGoal = 50;
inline constexpr int kDrawRival = 42;
// The player, its falling body, the life gauge and the spawner.
inline constexpr int kDrawPlayer = 40;
inline constexpr int kDrawEvents = 20;         // countdown, game over, retry menu, banner, closing
inline constexpr int kDrawMenus = 10;          // the title menu and the pause menu
inline constexpr int kDrawScreenDisplays = 5;  // the run's time or distance, the high scores
inline constexpr int kDrawOptions = 2;         // the options screen, over the title
inline constexpr int kDrawFades = 0;
