#include "support/settings_cases.h"

Settings SoundSettings(int music, int effects, bool muted, bool ghost) {
    Settings s;
    s.musicVolume = music;
    s.effectsVolume = effects;
    s.muted = muted;
    s.ghost = ghost;
    return s;
}
