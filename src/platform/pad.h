// Joypad 1 in the window mode: the first controller SDL knows, plugged in before or during the
// game, with extra mappings from the game's folder.
#pragma once

#include <SDL2/SDL.h>

namespace platform {

// Read before any pad is opened, so that a pad it describes is recognised from the start;
// pads plugged in later are matched against it too.
void LoadPadMappings();
void OpenFirstPad();
void ClosePad(SDL_JoystickID removed);  // a pad was unplugged: the next one plays, if any
void CloseAllPads();
// Remembers a button that went down, so a tap between two reads still counts once.
void LatchPadButton(const SDL_ControllerButtonEvent& event);
// The held buttons, the left stick as the d-pad, and the buttons tapped since the last read.
int ReadPadBits();

}  // namespace platform
