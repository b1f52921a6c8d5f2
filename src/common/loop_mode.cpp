#include "common/loop_mode.h"

int loopMode = kLoopStartStage;
int frameCount = 0;
