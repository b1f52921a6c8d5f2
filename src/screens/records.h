// The records kept between runs of the program, and their file datasave.dat: five
// little-endian int32 (unlock flag, the three best times, the best distance).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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
};

std::array<std::uint8_t, kSaveRecordBytes> EncodeSaveRecord(const SaveRecord& record);
std::optional<SaveRecord> DecodeSaveRecord(std::span<const std::uint8_t> bytes);

void SetDefaultRecords();
// Replaces the records in memory with the file's; a missing file changes nothing, a short one
// changes nothing and says so.
void ReadSaveFile();
// Replaces the file with the records in memory, all at once: after a failure the old file is
// still whole.
void WriteSaveFile();
