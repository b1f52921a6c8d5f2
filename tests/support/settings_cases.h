// Settings as a test writes them down.
#pragma once

#include "common/settings.h"

// The four settings of the sound and the ghost, the others as at first.
Settings SoundSettings(int music, int effects, bool muted, bool ghost);
