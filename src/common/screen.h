// The game's screen: 512 x 384 pixels, whatever the window's size.
#pragma once

inline constexpr int kScreenWidth = 512;
inline constexpr int kScreenHeight = 384;
inline constexpr double kScreenCentreX = kScreenWidth / 2.0;
inline constexpr double kScreenCentreY = kScreenHeight / 2.0;
// Just beyond the right edge: the things and the goal come in from here, and after the goal
// the runners leave the screen to here.
inline constexpr double kOffScreenRightX = kScreenWidth + 64;
