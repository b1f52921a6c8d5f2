// Any body sent to POST /api/v1/runs: the request reader either refuses it with a reason or
// gives a name that is already as the boards keep it, a key's hash and the replay's bytes.
#include <cstdint>
#include <string_view>

#include "server/key_hash.h"
#include "server/names.h"
#include "server/submission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SubmissionRead read =
        ReadSubmission(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.submission) {
        if (read.problem.empty()) __builtin_trap();
        return 0;
    }
    const Submission& run = *read.submission;
    if (!ValidKeyHash(run.keyHash) || run.replay.empty() || run.replay.size() > size)
        __builtin_trap();
    if (CheckName(run.name).name != run.name) __builtin_trap();
    return 0;
}
