#include "actors/run_state.h"

int playState = kPlayRunning;
int gameMode = kModeEndless;
double gameSpeed = 1.0;
double runDistance = 0.0;
double rivalDistance = 0.0;
int runTime = 0;
int lifeCount = 3;

bool IsCourseMode() { return gameMode >= 0 && gameMode < kCourseCount; }
