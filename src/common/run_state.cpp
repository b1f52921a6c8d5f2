#include "common/run_state.h"

#include "common/assists.h"
#include "common/settings.h"

int playState = kPlayRunning;
int gameMode = kModeEndless;
double gameSpeed = 1.0;
double runDistance = 0.0;
double rivalDistance = 0.0;
int runTime = 0;
int lifeCount = kMaxLives;
Assists runAssists;
std::optional<Assists> replayAssists;

bool IsCourseMode() { return gameMode >= 0 && gameMode < kCourseCount; }

int ScoreOf(double distance) { return static_cast<int>(distance / kPixelsPerMetre); }

void ResetRunState() {
    playState = kPlayRunning;
    gameSpeed = 1.0;
    runTime = 0;
    runDistance = 0.0;
    lifeCount = kMaxLives;
    runAssists = replayAssists.value_or(settings.assists);
}
