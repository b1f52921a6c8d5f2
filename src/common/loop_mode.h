// What the frame loop does in the next frame. A stage change goes through it: the fade-out
// asks for the scene to be reset, and the loop then starts the stage in stageNo.
#pragma once

inline constexpr int kLoopStartStage = 0;
inline constexpr int kLoopPlay = 1;
inline constexpr int kLoopResetScene = 2;

// The game's clock: every frame is 16 ms, however long it took.
inline constexpr int kFrameMilliseconds = 16;

extern int loopMode;
// Frames stepped since the game started, counting the one being stepped: the number the
// simulator's trace gives each frame.
extern int frameCount;
