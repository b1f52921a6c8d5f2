// The records kept between runs of the program, and their file datasave.dat: five
// little-endian int32 (unlock flag, the three best times, the best distance).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/run_state.h"

inline constexpr int kNoRecordTime = kMaxRunTime;
inline constexpr std::size_t kSaveRecordBytes = 20;

extern int bestTime[kCourseCount];  // milliseconds; kNoRecordTime means none yet
extern int bestDistance;            // endless-mode score, runDistance / 20
extern int congUnlocked;            // the closing screen has been reached once
extern int hiscoreOpen;             // the high-score screen is shown

struct SaveRecord {
    std::int32_t congUnlocked = 0;
    std::int32_t bestTime[kCourseCount] = {kNoRecordTime, kNoRecordTime, kNoRecordTime};
    std::int32_t bestDistance = 0;
    bool operator==(const SaveRecord&) const = default;
};

std::array<std::uint8_t, kSaveRecordBytes> EncodeSaveRecord(const SaveRecord& record);
std::optional<SaveRecord> DecodeSaveRecord(std::span<const std::uint8_t> bytes);

// The better of each record, the file's against the memory's: the lower time of each course, the
// higher distance, the unlock if either has it. A file's value the game cannot make (a time
// outside 0..599999, a distance outside 0..99999, an unlock other than 0 and 1) never wins, so a
// damaged file does not pin a record; a time or distance of that kind in memory (read from such
// a file) gives way to the file's good one. With no file the memory's records stand.
SaveRecord MergeSaveRecords(const SaveRecord& inMemory, const std::optional<SaveRecord>& inFile);

// Whether a best time holds a course's cleared run: a time the game can make, under
// kNoRecordTime. The default, and any value a damaged file gives outside that, is no time yet.
bool IsKeptTime(int time);

void SetDefaultRecords();
SaveRecord CurrentRecords();
void UseRecords(const SaveRecord& record);
// A replay being watched changes the records in memory as its run did, but nothing is saved
// while saving is off.
void SetRecordsSaved(bool saved);
// The lock every copy of the game holds while it changes the records or the best runs'
// replays: datasave.dat.lock beside the records' real file (where datasave.dat's links lead), so
// that game folders sharing one records file share one lock. Never replaced or removed.
std::string RecordsLockFile();
// Replaces the records in memory with the file's; a missing file changes nothing, a short one
// changes nothing and says so. First, when the lock is free, the saves that waited (see
// waiting_files.h) are merged into their files.
void ReadSaveFile();
// Saves the records in memory merged with the file's, so that another copy of the game saving at
// the same time loses nothing: under the lock the file is read again, the better of each record
// kept in memory as well, every save that waited merged too, and the file replaced all at once
// (after a failure the old file is still whole, and the console says why). Without the lock (a
// read-only folder) it saves the same way, unlocked. It never waits for the lock: while another
// copy of the game holds it, the records go at once to a waiting file of their own.
void WriteSaveFile();
// With the lock held: merges every save that waited into its file, the records' (those of the
// file and of the waiting files, not the memory's) and then the best runs' replays, each only
// while it is still its mode's best. Nothing is written when nothing waited.
void MergeWaitingSaves();
// Takes the better of each record from another copy of the records file (in a web page, the
// browser's storage, where another tab of the game may have saved since) and saves them when
// that improved any. A missing, short or damaged copy changes nothing.
void MergeRecordsFrom(const char* path);
