// While a replay is watched, the screen says so the whole time: "REPLAY", its mode and its
// result; at its end, how to leave it. Drawing only, over the frame.
#pragma once

void DrawReplayCaption();

// What decide or back does at a replay's end: a replay the program was started for ends the
// program (pokotan --replay); one the web page started leads back to the title.
bool ReplayEndLeavesTheGame();
// That, when the player chose it in this frame; false when the game is to end.
bool FollowReplayEnd();
