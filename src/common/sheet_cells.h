// The cells of the picture sheets that the game's code names, one namespace a sheet, numbered
// row by row as the sheets are cut (handles.h). A range is given by its first cell, and its
// last where an animation runs through it.
#pragma once

// みけ.png (charaHandles): the player, then the rival; every cel faces right.
namespace chara_cell {
inline constexpr int kPlayerWaiting = 1;  // through the countdown
inline constexpr int kPlayerRunFirst = 2;
inline constexpr int kPlayerRunLast = 4;
inline constexpr int kPlayerAirFirst = 5;
inline constexpr int kPlayerAirLast = 6;
inline constexpr int kPlayerCaught = 7;  // dazed; also the falling body of a lost last life
inline constexpr int kPlayerSlideFirst = 8;
inline constexpr int kPlayerSlideLast = 9;
inline constexpr int kPlayerFastRunFirst = 10;
inline constexpr int kPlayerFastRunLast = 12;
inline constexpr int kHitFlash = 14;  // the bump over a hit player, drawn round its cell's middle
inline constexpr int kRivalWaiting = 16;
inline constexpr int kRivalRunFirst = 16;
inline constexpr int kRivalRunLast = 17;
inline constexpr int kRivalCatch = 18;  // hugging the caught player from behind
}  // namespace chara_cell

// 大物.png (bigHandles): full-screen pictures.
namespace big_cell {
inline constexpr int kGround = 0;  // the scrolling ground
inline constexpr int kGameOver = 1;
inline constexpr int kHighScores = 2;
}  // namespace big_cell

// 小物.png (smallHandles): digits, items, signs.
namespace small_cell {
inline constexpr int kDigitZero = 0;  // the digits 0..9 in their order
inline constexpr int kColon = 10;     // between the minutes and the seconds of a time
inline constexpr int kUnit = 11;      // the distance's "m"
inline constexpr int kFish = 12;      // the healing fish
// Left clear: the title's and the closing screen's "press Z" prompts are painted into their
// backgrounds. Every effect shows it before its own picture.
inline constexpr int kPrompt = 13;
inline constexpr int kDecimalPoint = 14;  // before the milliseconds of a time
inline constexpr int kSpawner = 15;       // the spawner, an invisible object: left clear
inline constexpr int kDash = 16;          // in every digit's place of a time not kept yet
}  // namespace small_cell

// 選択.png (menuHandles): one picture a cursor position, from the menu's first cell.
namespace menu_cell {
inline constexpr int kMainMenu = 0;             // 0..2
inline constexpr int kClearBanner = 3;          // the goal's banner
inline constexpr int kMainMenuWithClosing = 4;  // 4..7, once the closing screen is unlocked
inline constexpr int kCourseSelect = 8;         // 8..10
inline constexpr int kPauseMenu = 12;           // 12..14
inline constexpr int kRetryMenu = 16;           // 16..17
}  // namespace menu_cell

// 敵.png (enemyHandles): the things, the goal, the countdown, the life gauge and the things'
// other frames.
namespace enemy_cell {
inline constexpr int kGhost = 0;  // the lane-changer
inline constexpr int kCrow = 1;   // the flyer
inline constexpr int kHedgehog = 2;
inline constexpr int kGoalFirst = 4;  // 4..6 the goal cheering once reached
inline constexpr int kGoalComing = 5;
inline constexpr int kGoalLast = 6;
inline constexpr int kCountdown = 8;       // "3", "2", "1", then 11 the start sign
inline constexpr int kLifeGauge = 12;      // 12..15 show 0..3 lives
inline constexpr int kCrowWings = 16;      // 16..17
inline constexpr int kHedgehogSteps = 18;  // 18..19
inline constexpr int kGhostHem = 20;       // 20..21
}  // namespace enemy_cell

// 背景.png (the background object's bgHandles): a stage's background, and the run's far layers.
namespace bg_cell {
inline constexpr int kTitle = 0;
inline constexpr int kRun = 1;  // the run's sky, the part of its scenery that never moves
inline constexpr int kClosing = 2;
inline constexpr int kRunClouds = 3;
inline constexpr int kRunHills = 4;
}  // namespace bg_cell
