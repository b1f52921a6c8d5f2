// Whether a replay plays to its claim: the game's rules, from the frame its run starts, must end
// the run on the replay's last frame with the replay's result (a course's time at the goal, the
// endless run's metres at its end). The game must have been started (GameStart) on the
// rules-only platform; a check changes the game's state, so each check runs in a fresh copy of
// the started game (see worker.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct Verdict {
    bool accepted = false;
    int gameMode = 0;
    int result = 0;
    std::string reason;  // why not, in a sentence
};

Verdict CheckRun(std::span<const std::uint8_t> replayBytes);
