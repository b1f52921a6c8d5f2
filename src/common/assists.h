// The assists: the game's speed in real time (each frame's rules stay as they are), things that
// pass through the cat, softer flashes. A run played with any of them is marked, and its record
// is kept apart from the plain ones (assisted.txt, never datasave.dat).
#pragma once

#include <optional>

struct Assists {
    int speed = 100;  // percent: 100, 90, 80 or 70
    bool invincible = false;
    bool reducedFlashing = false;
    bool Any() const { return speed != 100 || invincible || reducedFlashing; }
    bool operator==(const Assists&) const = default;
};
inline constexpr int kAssistSpeeds[] = {100, 90, 80, 70};

// The assists of the run being played: the player's at its stage start, or, while a replay is
// watched, the ones its run was played with.
extern Assists runAssists;
extern std::optional<Assists> replayAssists;
