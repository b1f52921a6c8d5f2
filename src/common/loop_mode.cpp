#include "common/loop_mode.h"

int loopMode = kLoopStartStage;
