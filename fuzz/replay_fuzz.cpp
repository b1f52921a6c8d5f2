// A damaged, hand-made or foreign replay file: read whole or refused with a reason; a replay it
// reads codes back to the same meaning, and the game plays its first frames. Each input is tried
// as it is and sealed with its own checksum, so that the fuzzer also reaches what lies behind it.
#include <vector>

#include "fuzz_folder.h"
#include "records/byte_coding.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/frame_loop.h"

namespace {

void Try(std::span<const std::uint8_t> bytes) {
    const ReplayRead read = DecodeReplay(bytes);
    if (!read.replay) {
        if (read.problem.empty()) Broken("a refused replay without a reason");
        return;
    }
    const ReplayRead again = DecodeReplay(EncodeReplay(*read.replay));
    if (!again.replay || !(*again.replay == *read.replay))
        Broken("a replay that does not read back as it was written");
    WatchReplay(*read.replay);
    for (int frame = 0; frame < 30; ++frame) StepFrame();
    FinishInput();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Try(bytes);
    std::vector<std::uint8_t> sealed(bytes.begin(), bytes.end());
    const std::uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    Try(sealed);
    return 0;
}
