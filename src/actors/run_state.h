// The state of a run, shared by the player, the rival, the things and the displays.
#pragma once

inline constexpr int kPlayRunning = 0;
inline constexpr int kPlayPaused = 1;
inline constexpr int kPlayOver = 2;  // caught, or out of lives
inline constexpr int kPlayCountdown = 3;
inline constexpr int kPlayGoal = 10;

inline constexpr int kModeEndless = 3;  // 0, 1 and 2 are the three courses
inline constexpr int kCourseCount = 3;

inline constexpr int kMaxRunTime = 599999;  // milliseconds, just under ten minutes

extern int playState;
extern int gameMode;
extern double gameSpeed;      // multiplies every movement of a run
extern double runDistance;    // pixels run by the player
extern double rivalDistance;  // pixels run by the rival
extern int runTime;           // milliseconds of running, in the courses
extern int lifeCount;

bool IsCourseMode();
