#include "records/records.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "platform/files.h"
#include "platform/log.h"

int bestTime[kCourseCount];
int bestDistance = 0;
int congUnlocked = 0;
int hiscoreOpen = 0;

namespace {

constexpr const char* kSaveFile = "datasave.dat";
// Holding the lock also keeps two saves from writing datasave.dat.tmp at once.
constexpr const char* kLockFile = kRecordsLockFile;
bool savingOn = true;

// Up to the record's 20 bytes of the file; nothing when there is no file to open.
std::optional<std::vector<std::uint8_t>> ReadSaveBytes(const char* path = kSaveFile) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes(kSaveRecordBytes);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

std::optional<SaveRecord> RecordInFile(const char* path = kSaveFile) {
    const auto bytes = ReadSaveBytes(path);
    return bytes ? DecodeSaveRecord(*bytes) : std::nullopt;
}

bool TimeInRange(std::int32_t time) { return time >= 0 && time <= kNoRecordTime; }
bool DistanceInRange(std::int32_t distance) { return distance >= 0 && distance <= kMaxScore; }

std::int32_t BetterTime(std::int32_t inMemory, std::int32_t inFile) {
    if (!TimeInRange(inFile)) return inMemory;
    return !TimeInRange(inMemory) || inFile < inMemory ? inFile : inMemory;
}

std::int32_t BetterDistance(std::int32_t inMemory, std::int32_t inFile) {
    if (!DistanceInRange(inFile)) return inMemory;
    return !DistanceInRange(inMemory) || inFile > inMemory ? inFile : inMemory;
}

// The game counts any value but 0 in memory as unlocked, so only a locked memory takes the file's.
std::int32_t EitherUnlock(std::int32_t inMemory, std::int32_t inFile) {
    return inMemory == 0 && inFile == 1 ? 1 : inMemory;
}

// A save that found the lock held by another copy of the game: it is tried again at every
// frame for about a second, then once a second, without holding up the frame.
constexpr int kPatientFrames = 60;
struct PendingSave {
    bool waiting = false;
    int frames = 0;  // since the save was asked for
};
PendingSave pending;

// Saves the records in memory merged with the file's, unless another copy of the game holds the
// lock beyond the patience: false then, and nothing is written.
bool SaveUnderLock(std::chrono::milliseconds patience) {
    const FileLock lock(kLockFile, patience);
    if (lock.Busy()) return false;
    UseRecords(MergeSaveRecords(CurrentRecords(), RecordInFile()));
    std::string why;
    if (!WriteFileAtomically(kSaveFile, EncodeSaveRecord(CurrentRecords()), &why)) {
        printfDx("ファイル取得に失敗");
        LogToConsole("the records are not saved: %s", why.c_str());
    }
    return true;
}

}  // namespace

SaveRecord CurrentRecords() {
    SaveRecord record;
    record.congUnlocked = congUnlocked;
    for (int i = 0; i < kCourseCount; ++i) record.bestTime[i] = bestTime[i];
    record.bestDistance = bestDistance;
    return record;
}

void UseRecords(const SaveRecord& record) {
    congUnlocked = record.congUnlocked;
    for (int i = 0; i < kCourseCount; ++i) bestTime[i] = record.bestTime[i];
    bestDistance = record.bestDistance;
}

void SetRecordsSaved(bool saved) { savingOn = saved; }

bool IsKeptTime(int time) { return time >= 0 && time < kNoRecordTime; }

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

SaveRecord MergeSaveRecords(const SaveRecord& inMemory, const std::optional<SaveRecord>& inFile) {
    if (!inFile) return inMemory;
    SaveRecord merged;
    merged.congUnlocked = EitherUnlock(inMemory.congUnlocked, inFile->congUnlocked);
    for (int i = 0; i < kCourseCount; ++i)
        merged.bestTime[i] = BetterTime(inMemory.bestTime[i], inFile->bestTime[i]);
    merged.bestDistance = BetterDistance(inMemory.bestDistance, inFile->bestDistance);
    return merged;
}

void SetDefaultRecords() { UseRecords(SaveRecord{}); }

void ReadSaveFile() {
    const auto bytes = ReadSaveBytes();
    if (!bytes) return;
    if (const auto record = DecodeSaveRecord(*bytes)) {
        UseRecords(*record);
        return;
    }
    static bool reported = false;  // the title reads the file each visit; say it once
    if (!reported && IsFolder(kSaveFile)) {
        printfDx("%s is a folder, not a file; the records in memory are kept\n", kSaveFile);
    } else if (!reported) {
        printfDx("%s has %zu of its 20 bytes; the records in memory are kept\n", kSaveFile,
                 bytes->size());
    }
    reported = true;
}

void WriteSaveFile() {
    if (!savingOn) return;
    pending.waiting = !SaveUnderLock(std::chrono::milliseconds(0));
    pending.frames = 0;
}

void SavePendingRecords() {
    if (!pending.waiting) return;
    ++pending.frames;
    const bool tries = pending.frames < kPatientFrames || pending.frames % kPatientFrames == 0;
    pending.waiting = !(tries && SaveUnderLock(std::chrono::milliseconds(0)));
    if (pending.waiting && pending.frames == kPatientFrames) {
        LogToConsole(
            "%s is held by another copy of the game: the records wait in memory and are "
            "saved as soon as it lets go",
            kLockFile);
    } else if (!pending.waiting && pending.frames >= kPatientFrames) {
        LogToConsole("the records that waited are saved");
    }
}

void FinishPendingRecords() {
    constexpr auto kLastPatience = std::chrono::milliseconds(2000);
    if (pending.waiting && !SaveUnderLock(kLastPatience)) {
        LogToConsole("the records are not saved: another copy of the game held %s until the end",
                     kLockFile);
    }
    pending = {};
}

void MergeRecordsFrom(const char* path) {
    const SaveRecord inMemory = CurrentRecords();
    const SaveRecord merged = MergeSaveRecords(inMemory, RecordInFile(path));
    if (EncodeSaveRecord(merged) == EncodeSaveRecord(inMemory)) return;
    UseRecords(merged);
    WriteSaveFile();
}
