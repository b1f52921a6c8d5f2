// The state of a run, shared by the player, the rival, the things, the displays and the menus,
// and the numbers of the run's rules that more than one of them follows.
#pragma once

inline constexpr int kPlayRunning = 0;
inline constexpr int kPlayPaused = 1;
inline constexpr int kPlayOver = 2;  // caught, or out of lives
inline constexpr int kPlayCountdown = 3;
inline constexpr int kPlayGoal = 10;

// The three courses race the rival to a goal; the endless mode runs for distance.
inline constexpr int kModeShortCourse = 0;
inline constexpr int kModeMiddleCourse = 1;
inline constexpr int kModeLongCourse = 2;
inline constexpr int kModeEndless = 3;
inline constexpr int kCourseCount = 3;
inline constexpr double kCourseLength[kCourseCount] = {7000, 10000, 12000};  // pixels to the goal

inline constexpr int kMaxRunTime = 599999;  // milliseconds, just under ten minutes
inline constexpr int kMaxLives = 3;         // lives at the start of a run, and at most

// The ground's pace: pixels a frame at gameSpeed 1. The ground picture, the things that keep
// their place on it, the goal, and the runners after the goal all move at this pace.
inline constexpr double kGroundSpeed = 3.0;

// Where the screen shows runDistance: the rival is drawn by its gap from here, and the goal
// is reached when the gate passes it. The run's map stands the player just left of it.
inline constexpr double kRunnerX = 256;

// Distance is counted in pixels and shown in metres of 20 pixels: the endless-mode score.
inline constexpr int kPixelsPerMetre = 20;
inline constexpr int kMaxScore = 99999;  // metres, the most the display shows
inline constexpr double kMaxRunDistance = double{kPixelsPerMetre} * kMaxScore;  // pixels

extern int playState;
extern int gameMode;
extern double gameSpeed;      // multiplies every movement of a run
extern double runDistance;    // pixels run by the player
extern double rivalDistance;  // pixels run by the rival
extern int runTime;           // milliseconds of running, in the courses
extern int lifeCount;

bool IsCourseMode();
// The endless-mode score of a distance run: whole metres.
int ScoreOf(double distance);
// A run's state as every stage starts it; gameMode stays as the title menu chose it.
void ResetRunState();
