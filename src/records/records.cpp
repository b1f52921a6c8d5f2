#include "records/records.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "platform/files.h"
#include "platform/log.h"
#include "records/byte_coding.h"
#include "records/replay.h"
#include "records/waiting_files.h"

int bestTime[kCourseCount];
int bestDistance = 0;
int congUnlocked = 0;
int hiscoreOpen = 0;

namespace {

constexpr const char* kSaveFile = "datasave.dat";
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

// A waiting file of the records: datasave.dat's 20 bytes and their CRC-32, so that a file
// damaged outside the game is told from a whole one and never pins a record.
constexpr std::size_t kWaitingRecordBytes = kSaveRecordBytes + 4;

std::vector<std::uint8_t> EncodeWaitingRecord(const SaveRecord& record) {
    const auto bytes = EncodeSaveRecord(record);
    std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    file.resize(kWaitingRecordBytes);
    WriteInt32LE(&file[kSaveRecordBytes], static_cast<std::int32_t>(Crc32(bytes)));
    return file;
}

// The records of a waiting file, or nothing with the reason in words; no reason when it cannot
// be opened (it may be read later).
std::optional<SaveRecord> ReadWaitingRecord(const std::string& path, std::string& problem) {
    bool tooLarge = false;
    const auto bytes = ReadSmallFile(path.c_str(), kWaitingRecordBytes, &tooLarge);
    if (!bytes) return std::nullopt;
    if (tooLarge || bytes->size() != kWaitingRecordBytes) {
        problem = tooLarge ? "it has more than 24 bytes"
                           : "it has " + std::to_string(bytes->size()) + " of its 24 bytes";
        return std::nullopt;
    }
    const auto record = std::span(*bytes).first(kSaveRecordBytes);
    if (static_cast<std::uint32_t>(ReadInt32LE(*bytes, kSaveRecordBytes)) != Crc32(record)) {
        problem = "its checksum does not match";
        return std::nullopt;
    }
    return DecodeSaveRecord(record);
}

// Merges every whole waiting file of the records into `records`, and gives the files taken, to
// be removed once the merge is saved. A damaged one is removed at once, and the console says so.
std::vector<std::string> MergeWaitingRecords(SaveRecord& records) {
    std::vector<std::string> taken;
    for (const std::string& path : WaitingFiles(kSaveFile)) {
        std::string problem;
        if (const auto record = ReadWaitingRecord(path, problem)) {
            records = MergeSaveRecords(records, record);
            taken.push_back(path);
            continue;
        }
        if (problem.empty()) continue;
        LogToConsole("%s is not a whole save of the records (%s), so it is removed", path.c_str(),
                     problem.c_str());
        RemoveWaitingFile(path);
    }
    return taken;
}

void SayNotSaved(const std::string& why) {
    printfDx("ファイル取得に失敗");
    LogToConsole("the records are not saved: %s", why.c_str());
}

bool WriteRecords(const SaveRecord& records) {
    std::string why;
    if (WriteFileAtomically(kSaveFile, EncodeSaveRecord(records), &why)) return true;
    SayNotSaved(why);
    return false;
}

// With the lock held: `records` merged with every waiting save of the records and saved (when
// `always`, or when any waited), then the replays that waited. Gives the records saved.
SaveRecord SaveWithWaiting(SaveRecord records, bool always) {
    RemoveLeftTemporaries(kSaveFile);
    const std::vector<std::string> taken = MergeWaitingRecords(records);
    if ((always || !taken.empty()) && WriteRecords(records)) {
        for (const std::string& path : taken) {
            RemoveWaitingFile(path);
            LogToConsole("the records that waited in %s are merged into %s", path.c_str(),
                         kSaveFile);
        }
    }
    TakeWaitingReplays(records);
    return records;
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

std::string RecordsLockFile() { return WrittenPath(kSaveFile).string() + ".lock"; }

void ReadSaveFile() {
    if (savingOn && (AnyWaiting(kSaveFile) || ReplaysWait())) {
        const FileLock lock(RecordsLockFile().c_str());
        if (!lock.Busy()) MergeWaitingSaves();
    }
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
    const FileLock lock(RecordsLockFile().c_str());
    if (!lock.Busy()) {
        UseRecords(SaveWithWaiting(MergeSaveRecords(CurrentRecords(), RecordInFile()), true));
        return;
    }
    std::string why;
    if (!KeepWaiting(kSaveFile, EncodeWaitingRecord(CurrentRecords()), "the records", &why))
        SayNotSaved(why);
}

void MergeWaitingSaves() { SaveWithWaiting(RecordInFile().value_or(SaveRecord{}), false); }

void MergeRecordsFrom(const char* path) {
    const SaveRecord inMemory = CurrentRecords();
    const SaveRecord merged = MergeSaveRecords(inMemory, RecordInFile(path));
    if (EncodeSaveRecord(merged) == EncodeSaveRecord(inMemory)) return;
    UseRecords(merged);
    WriteSaveFile();
}
