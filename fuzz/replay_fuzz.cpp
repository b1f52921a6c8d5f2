// A damaged, hand-made or foreign replay file: read whole or refused with a reason; a replay it
// reads codes back to the same bytes' meaning, and the game plays its first frames.
#include "fuzz_folder.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/frame_loop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ReplayRead read = DecodeReplay(std::span(data, size));
    if (!read.replay) {
        if (read.problem.empty()) Broken("a refused replay without a reason");
        return 0;
    }
    const ReplayRead again = DecodeReplay(EncodeReplay(*read.replay));
    if (!again.replay || !(*again.replay == *read.replay))
        Broken("a replay that does not read back as it was written");
    WatchReplay(*read.replay);
    for (int frame = 0; frame < 30; ++frame) StepFrame();
    FinishInput();
    return 0;
}
