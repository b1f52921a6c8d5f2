// A damaged or hand-edited map file: the stage starts from it and runs a few frames, so the
// cells it stores reach the tile drawing and the ground and wall queries of every object it
// creates.
#include <cstring>

#include "fuzz_folder.h"
#include "shell/frame_loop.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"
#include "world/objlist.h"

namespace {

constexpr int kFramesPerInput = 3;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlantFile("csv/main.csv", data, size);
    // The grid keeps what the previous load left; start every input from the first load's zeros
    // so a finding replays on its own.
    std::memset(mapObject.mapCells, 0, sizeof mapObject.mapCells);
    stageNo = kStageMain;
    StartStage();
    for (int frame = 0; frame < kFramesPerInput; ++frame) {
        UpdatePass();
        DrawPass();
        RemovalPass();
    }
    FinishInput();
    return 0;
}
