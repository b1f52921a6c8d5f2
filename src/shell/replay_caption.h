// While a replay is watched, the screen says so the whole time: "REPLAY", its mode and its
// result; at its end, how to leave it. Drawing only, over the frame.
#pragma once

void DrawReplayCaption();
