/*
 * Keeps the best assisted results in a readable file of "mode result" lines, apart from the plain
 * records. ParseAssistedRecords feeds each line to ReadLine, which writes through ResultOf into
 * the matching mode's slot, and EncodeAssistedRecords writes one line per mode in kModeNames
 * order. KeepAssistedResult reads the file, compares, rewrites the file whole, and leaves the kept
 * result in resultKept for TakeAssistedResultKept to hand over once.
 */
#include "records/assisted_records.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include "common/run_state.h"
#include "platform/files.h"
#include "platform/log.h"
#include "records/replay.h"

namespace {

constexpr const char* kModeNames[] = {"short", "normal", "long", "endless"};
constexpr std::size_t kLargestFile = 4096;
std::optional<int> resultKept;

// Endless mode keeps a distance and every other mode a time indexed by mode, so gameMode must lie
// between 0 and kModeEndless.
int& ResultOf(AssistedRecords& records, int gameMode) {
    if (gameMode == kModeEndless) return records.bestDistance;
    return records.bestTime[static_cast<std::size_t>(gameMode)];
}

// "mode result" into the records, when the result is one a run of that mode can have.
void ReadLine(std::string_view line, AssistedRecords& into) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view name = line.substr(0, space);
    const std::string_view number = line.substr(space + 1);
    int result = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    // The whole rest of the line must be the number, so "short 12x" is dropped, and so is "short
    // 5" with two spaces. A later line for the same mode overwrites an earlier one.
    if (error != std::errc() || end != number.data() + number.size()) return;
    for (int mode = 0; mode <= kModeEndless; ++mode) {
        const int most = mode == kModeEndless ? kMaxScore : kMaxRunTime;
        if (name == kModeNames[mode] && result >= 0 && result <= most)
            ResultOf(into, mode) = result;
    }
}

}  // namespace

AssistedRecords ParseAssistedRecords(std::string_view text) {
    AssistedRecords records;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // Drops the carriage return of a file saved with CRLF endings, so "long 90000\r" still
        // parses.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReadLine(line, records);
    }
    return records;
}

std::string EncodeAssistedRecords(const AssistedRecords& records) {
    // The heading's first word is "#", which names no mode, so ReadLine ignores the heading on
    // reading.
    std::string text = "# ぽこたんらん！ records of runs played with an assist\n";
    // ResultOf takes a non-const reference, hence the copy.
    AssistedRecords copy = records;
    for (int mode = 0; mode <= kModeEndless; ++mode)
        text += std::string(kModeNames[mode]) + " " + std::to_string(ResultOf(copy, mode)) + "\n";
    return text;
}

std::optional<int> TakeAssistedResultKept() { return std::exchange(resultKept, std::nullopt); }

AssistedRecords ReadAssistedRecords() {
    const auto bytes = ReadSmallFile(kAssistedRecordsFile, kLargestFile);
    if (!bytes) return {};
    return ParseAssistedRecords(std::string(bytes->begin(), bytes->end()));
}

bool KeepAssistedResult(int gameMode, int result) {
    AssistedRecords records = ReadAssistedRecords();
    int& best = ResultOf(records, gameMode);
    // No result yet means a distance of 0, or a time at kMaxRunTime or above. In that case any
    // result is kept, even one BetterResult would not call better.
    const bool none = gameMode == kModeEndless ? best == 0 : best >= kMaxRunTime;
    if (!none && !BetterResult(gameMode, result, best)) return false;
    best = result;
    // The result counts as kept, and returns true, even when the write below fails; the failure
    // only reaches the console.
    resultKept = result;
    const std::string text = EncodeAssistedRecords(records);
    std::string why;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!WriteFileAtomically(kAssistedRecordsFile, std::span(data, text.size()), &why))
        LogToConsole("the assisted record is not kept: %s", why.c_str());
    return true;
}
