// Damaged or hand-made waiting saves, the files a save writes beside the records while another
// copy of the game holds their lock: the next start takes in exactly the whole ones (the records
// by the best-of-both rule, a run only while it is its mode's best) and removes every one, whole
// or not. Each input waits as it is and sealed with its own checksum, so that the fuzzer also
// reaches what lies behind the checksum; both as the records and as a run of the normal course.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "records/byte_coding.h"
#include "records/records.h"
#include "records/replay.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The records in datasave.dat before the start: a normal course's time, so that a run of that
// time can still be the best.
SaveRecord RecordsBefore() {
    SaveRecord records;
    records.bestTime[1] = 84384;
    records.bestDistance = 512;
    return records;
}

Bytes Sealed(const Bytes& bytes) {
    Bytes sealed = bytes;
    const std::uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return sealed;
}

// What the game must make of a waiting file of the records: a whole one is 20 bytes of records
// and their CRC-32.
std::optional<SaveRecord> WholeRecords(const Bytes& bytes) {
    if (bytes.size() != kSaveRecordBytes + 4) return std::nullopt;
    const Bytes records(bytes.begin(), bytes.begin() + kSaveRecordBytes);
    if (Sealed(records) != bytes) return std::nullopt;
    return DecodeSaveRecord(records);
}

void Plant(const std::string& name, const Bytes& bytes) {
    PlantFile(name.c_str(), bytes.data(), bytes.size());
}

Bytes FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

bool AnythingLeftBeside() {
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename().string().find(".waiting.") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    const Bytes sealed = Sealed(input);
    const auto before = EncodeSaveRecord(RecordsBefore());
    Plant("datasave.dat", Bytes(before.begin(), before.end()));
    std::error_code ignored;
    fs::remove("best-normal.replay", ignored);
    SaveRecord expected = RecordsBefore();
    const Bytes* waits[] = {&input, &sealed};
    for (int i = 0; i < 2; ++i) {
        const std::string tail = ".waiting.1.1." + std::to_string(i + 1);
        Plant("datasave.dat" + tail, *waits[i]);
        Plant("best-normal.replay" + tail, *waits[i]);
        if (const auto whole = WholeRecords(*waits[i]))
            expected = MergeSaveRecords(expected, whole);
    }

    SetDefaultRecords();
    ReadSaveFile();  // the next start

    const auto saved = EncodeSaveRecord(expected);
    if (CurrentRecords() != expected ||
        FileBytes("datasave.dat") != Bytes(saved.begin(), saved.end()))
        Broken("the records after the start are not the best of the whole waiting files");
    if (AnythingLeftBeside()) Broken("a waiting file is left after the start");
    std::optional<Replay> keep;
    for (const Bytes* bytes : waits) {
        const ReplayRead read = DecodeReplay(*bytes);
        if (read.replay && read.replay->gameMode == 1 && !read.replay->assists.Any() &&
            read.replay->result == expected.bestTime[1])
            keep = read.replay;
    }
    const ReplayRead kept = ReadReplayFile("best-normal.replay");
    if (kept.replay.has_value() != keep.has_value() ||
        (keep && kept.replay->result != keep->result))
        Broken("the normal course's best run is not the waiting run that is still its best");
    FinishInput();
    return 0;
}
