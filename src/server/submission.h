// The request reader: a run sent to the boards, {"name": ..., "key": ..., "replay": base64 of the
// replay file}, read strictly. What it refuses is answered 400 with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLargestBody = std::size_t{64} * 1024;  // bytes of a request's body
inline constexpr std::size_t kLargestReplay =
    std::size_t{48} * 1024;  // what base64 fits in the body

struct Submission {
    std::string name;  // checked, NFC
    std::string keyHash;
    std::vector<std::uint8_t> replay;
};

struct SubmissionRead {
    std::optional<Submission> submission;
    std::string problem;  // why not, in a sentence
};

SubmissionRead ReadSubmission(std::string_view body);
