#include "screens/records.h"

#include <cstdio>

#include "common/little_endian.h"
#include "platform/files.h"
#include "platform/log.h"

int bestTime[kCourseCount];
int bestDistance = 0;
int congUnlocked = 0;
int hiscoreOpen = 0;

namespace {

constexpr const char* kSaveFile = "datasave.dat";

SaveRecord RecordInMemory() {
    SaveRecord record;
    record.congUnlocked = congUnlocked;
    for (int i = 0; i < kCourseCount; ++i) record.bestTime[i] = bestTime[i];
    record.bestDistance = bestDistance;
    return record;
}

void UseRecord(const SaveRecord& record) {
    congUnlocked = record.congUnlocked;
    for (int i = 0; i < kCourseCount; ++i) bestTime[i] = record.bestTime[i];
    bestDistance = record.bestDistance;
}

}  // namespace

std::array<std::uint8_t, kSaveRecordBytes> EncodeSaveRecord(const SaveRecord& record) {
    std::array<std::uint8_t, kSaveRecordBytes> bytes{};
    WriteInt32LE(&bytes[0], record.congUnlocked);
    for (std::size_t i = 0; i < kCourseCount; ++i)
        WriteInt32LE(&bytes[4 + 4 * i], record.bestTime[i]);
    WriteInt32LE(&bytes[16], record.bestDistance);
    return bytes;
}

std::optional<SaveRecord> DecodeSaveRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSaveRecordBytes) return std::nullopt;
    SaveRecord record;
    record.congUnlocked = ReadInt32LE(bytes, 0);
    for (std::size_t i = 0; i < kCourseCount; ++i)
        record.bestTime[i] = ReadInt32LE(bytes, 4 + 4 * i);
    record.bestDistance = ReadInt32LE(bytes, 16);
    return record;
}

void SetDefaultRecords() { UseRecord(SaveRecord{}); }

void ReadSaveFile() {
    std::FILE* file = std::fopen(kSaveFile, "rb");
    if (!file) return;
    std::uint8_t bytes[kSaveRecordBytes];
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (const auto record = DecodeSaveRecord(std::span(bytes, read))) {
        UseRecord(*record);
        return;
    }
    static bool reported = false;  // the title reads the file each visit; say it once
    if (!reported) {
        printfDx("%s has %zu of its 20 bytes; the records in memory are kept\n", kSaveFile, read);
        reported = true;
    }
}

void WriteSaveFile() {
    const auto bytes = EncodeSaveRecord(RecordInMemory());
    if (!WriteFileAtomically(kSaveFile, bytes)) printfDx("ファイル取得に失敗");
}
