// The run being recorded and the replay being watched, a frame at a time. Every run is recorded
// from the frame that starts its stage; a run that makes a record (a course's best time, the
// endless run's best distance) is kept as its mode's best replay as soon as it makes it. A
// replay being watched puts the game where its run began and then stands in for the player's
// buttons, frame by frame; nothing is saved while it plays.
//
// The frame loop calls, in each frame:
//   StartReplayFrame()   before the input is read
//   TakeReplayFrameInput() to read the input (the player's, or the replay's)
//   EndReplayFrame()     after the frame's work
#pragma once

#include "records/replay.h"

void StartReplayFrame();
void TakeReplayFrameInput();
void EndReplayFrame();

// From the next frame on, the game plays this replay instead of the player.
void WatchReplay(const Replay& replay);
bool WatchingReplay();
// The replay being watched, or nothing.
const Replay* WatchedReplay();
// Frames of the watched replay still to come.
int ReplayFramesLeft();
// The watched replay has played all its frames: from then on the player's own buttons are
// read, and decide or back leaves it.
bool ReplayEnded();
bool ReplayEndChosen();
// The game is the player's again: no replay is watched from the next frame, the player's
// button map is read again and records are saved again (the title reads them again).
void StopWatching();
