// The verifier's side of its pipes to the server. A request is a replay: its length (u32,
// little-endian) and its bytes. The answer is one line: "accepted MODE RESULT" or "refused " and
// the reason. Each replay is checked in a child process forked from the started game, so every
// check begins from the same state and one that crashes, hangs or runs out of memory takes only
// its child with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kLargestRequest =
    64 * 1024;  // more than any replay the server takes

struct CheckLimits {
    int seconds = 10;             // of processor time for one replay
    std::size_t memoryBytes = 0;  // of address space for one replay; 0 no limit
};

// One replay checked in a child process: the answer's line.
std::string CheckInChild(const std::vector<std::uint8_t>& replay, const CheckLimits& limits);

// Answers requests from `in` on `out` until `in` closes; false when a pipe fails.
bool ServeChecks(int in, int out, const CheckLimits& limits);
