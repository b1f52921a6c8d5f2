// A damaged or hand-edited datasave.dat: the records in memory become exactly the file's first
// 20 bytes or stay as they were, and the high-score screen draws whatever they hold.
#include <algorithm>

#include "fuzz_folder.h"
#include "records/records.h"
#include "screens/hiscore.h"

namespace {

SaveRecord RecordsInMemory() {
    SaveRecord record;
    record.congUnlocked = congUnlocked;
    std::copy(std::begin(bestTime), std::end(bestTime), record.bestTime);
    record.bestDistance = bestDistance;
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetDefaultRecords();
    PlantFile("datasave.dat", data, size);
    ReadSaveFile();
    const auto kept = EncodeSaveRecord(RecordsInMemory());
    const auto defaults = EncodeSaveRecord(SaveRecord{});
    const std::span<const std::uint8_t> expected =
        size >= kSaveRecordBytes ? std::span(data, kSaveRecordBytes) : std::span(defaults);
    if (!std::equal(kept.begin(), kept.end(), expected.begin(), expected.end())) {
        Broken("the records in memory are neither the file's nor the ones kept");
    }
    hiscoreOpen = 1;
    C_hiscore screen;
    screen.update();
    screen.draw();
    hiscoreOpen = 0;
    FinishInput();
    return 0;
}
