// The program: start-up, the frame loop with its three modes, and the stage start.
#pragma once

#include <string>

extern int lastFrameTime;

// The whole program, watching the replay in that file when one is named; returns -1 when the
// window cannot be set up, 1 when the replay cannot be read (and says why), else 0.
int GameMain(const std::string& replayFile = "");

// The pieces of GameMain, for callers that drive the frames themselves.
int GameStart();  // window and assets; 0, or -1 on failure
bool RunFrame();  // one frame; false once the game has ended
// One frame without the wait that fills it up to 16 ms, for a caller that keeps the pace
// itself (the web page, which must never sleep); false once the game has ended.
bool StepFrame();
void GameEnd();

// A frame's milliseconds in real time: 16, or 16 / the fraction of the speed assist (rounded:
// 18, 20, 23 at 90, 80, 70 %). The game's rules take 16 ms a frame whatever it is.
int FrameInterval();
// Milliseconds to sleep so that a frame lasts its interval from the end of the previous one;
// never more than one frame, even when the millisecond counter has wrapped.
int FrameWait(int now, int last);

// What every stage start resets: the camera, the run and the high-score screen.
void ResetStageState();
void StartStage();
