/*
 * Writes and reads replay files, and keeps the best run of each mode, with and without assists, in
 * a file of its own. EncodeReplay lays out the magic, the format byte and the header, then one
 * column of packed inputs, three columns of track points and a closing CRC-32. DecodeReplay reads
 * these in the same order and refuses anything that does not fit exactly. SaveBestReplay and
 * TakeWaitingReplays share the records lock: a copy that finds the lock busy leaves its replay in
 * a waiting file. The copy holding the lock later compares each waiting run with its mode's best
 * result, then keeps or removes it.
 */
#include "records/replay.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/run_state.h"
#include "platform/files.h"
#include "platform/log.h"
#include "records/assisted_records.h"
#include "records/byte_coding.h"
#include "records/digits.h"
#include "records/waiting_files.h"

namespace {

constexpr char kMagic[] = {'P', 'K', 'R', 'P'};
constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;
// The bit is set for an unfocused frame, so a focused frame with no input packs to 0.
constexpr int kUnfocusedBit = 24;

const char* const kModeNames[] = {"short", "normal", "long", "endless"};

std::int64_t PackInput(const FrameInput& input) {
    // Buttons take bits 0 to 7 and slots bits 8 to 23. For example, keys 5 and slots 0x0102 on an
    // unfocused frame pack to 0x1010205.
    return std::int64_t{input.buttonKeys} | std::int64_t{input.slots} << 8 |
           std::int64_t{!input.focused} << kUnfocusedBit;
}

std::optional<FrameInput> UnpackInput(std::int64_t packed) {
    // No PackInput call can produce a value that is negative or uses a bit above 24.
    if (packed < 0 || packed >> (kUnfocusedBit + 1) != 0) return std::nullopt;
    return FrameInput{static_cast<std::uint8_t>(packed), static_cast<std::uint16_t>(packed >> 8),
                      ((packed >> kUnfocusedBit) & 1) == 0};
}

void WriteHeader(ByteWriter& out, const Replay& replay) {
    // ReadHeader reads the same fields in the same order, so any change here must be matched
    // there.
    out.raw(std::span(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic));
    out.u8(kReplayFormat);
    out.text(replay.gameVersion);
    out.u8(static_cast<std::uint8_t>(replay.assists.speed));
    // Bit 0 means invincible and bit 1 reduced flashing; ReadAssists refuses any other bit.
    out.u8(static_cast<std::uint8_t>((replay.assists.invincible ? 1 : 0) |
                                     (replay.assists.reducedFlashing ? 2 : 0)));
    out.u8(static_cast<std::uint8_t>(replay.gameMode));
    out.u32(static_cast<std::uint32_t>(replay.result));
    out.u32(replay.startFrame);
    out.u32(replay.random.seed);
    out.u64(replay.random.draws);
    out.raw(EncodeSaveRecord(replay.records));
    out.raw(EncodeButtonMap(replay.buttons));
    for (const int count : replay.counters.buttonKeys) out.u32(static_cast<std::uint32_t>(count));
    for (const int count : replay.counters.slots) out.u32(static_cast<std::uint32_t>(count));
    // The two counts close the header, so the reader knows how many values each column must give.
    out.u32(static_cast<std::uint32_t>(replay.inputs.size()));
    out.u32(static_cast<std::uint32_t>(replay.track.size()));
}

template <typename Item, typename Field>
std::vector<std::int64_t> ColumnOf(const std::vector<Item>& items, Field field) {
    std::vector<std::int64_t> values;
    values.reserve(items.size());
    for (const Item& item : items) values.push_back(field(item));
    return values;
}

void WriteTrack(ByteWriter& out, const std::vector<TrackPoint>& track) {
    // Distance and height change at steady rates or under gravity, so their second differences
    // form long runs. The cell is coded by its own value, which codes well while it holds.
    WriteColumn(out, ColumnOf(track, [](const TrackPoint& p) { return p.distance; }), 2);
    WriteColumn(out, ColumnOf(track, [](const TrackPoint& p) { return p.y; }), 2);
    WriteColumn(out, ColumnOf(track, [](const TrackPoint& p) { return p.cell; }), 0);
}

bool ResultInRange(int gameMode, std::int64_t result) {
    return result >= 0 && result <= (gameMode == kModeEndless ? kMaxScore : kMaxRunTime);
}

// The assists' two bytes; false for a speed or flags no run can have.
bool ReadAssists(ByteReader& in, Assists& assists) {
    const int speed = in.u8();
    const int flags = in.u8();
    const bool known = std::find(std::begin(kAssistSpeeds), std::end(kAssistSpeeds), speed) !=
                       std::end(kAssistSpeeds);
    // Flags above 3 use a bit that neither assist has.
    if (in.failed() || !known || flags > 3) return false;
    assists = {speed, (flags & 1) != 0, (flags & 2) != 0};
    return true;
}

// The fixed part of the file; false with the problem when it is not a replay this game reads.
bool ReadHeader(ByteReader& in, Replay& replay, std::uint32_t& frames, std::uint32_t& points,
                std::string& problem) {
    const auto magic = in.raw(sizeof kMagic);
    if (in.failed() || !std::equal(magic.begin(), magic.end(), kMagic)) {
        problem = "it is not a replay of this game";
        return false;
    }
    const std::uint8_t format = in.u8();
    // A failed read leaves format 0 and skips this test. The failure is then reported further down
    // as ending too early.
    if (!in.failed() && format != kReplayFormat && format != kPlainReplayFormat) {
        problem = "it is a replay of format " + std::to_string(format) + ", this game reads " +
                  std::to_string(kPlainReplayFormat) + " and " + std::to_string(kReplayFormat);
        return false;
    }
    replay.gameVersion = in.text();
    // A file in the plain format has no assist bytes, so its assists stay as a default Replay
    // holds them.
    if (format == kReplayFormat && !ReadAssists(in, replay.assists)) {
        problem = in.failed() ? "it ends too early" : "its header holds values no run can have";
        return false;
    }
    replay.gameMode = in.u8();
    const std::uint32_t result = in.u32();
    // ResultInRange below takes the unsigned value widened to 64 bits, so the check does not
    // depend on this narrowing.
    replay.result = static_cast<int>(result);
    replay.startFrame = in.u32();
    replay.random.seed = in.u32();
    replay.random.draws = in.u64();
    const auto records = DecodeSaveRecord(in.raw(kSaveRecordBytes));
    const auto buttons = ParseButtonMap(in.raw(kButtonMapBytes));
    bool countersInRange = true;
    for (int& count : replay.counters.buttonKeys) count = static_cast<int>(in.u32());
    for (int& count : replay.counters.slots) count = static_cast<int>(in.u32());
    for (const int count : replay.counters.buttonKeys) countersInRange &= count >= 0;
    for (const int count : replay.counters.slots) countersInRange &= count >= 0;
    frames = in.u32();
    points = in.u32();
    // Every read returns 0 once the input has run out, so this one check covers all of them. It
    // also tells a short file apart from one holding bad values.
    if (in.failed()) {
        problem = "it ends too early";
        return false;
    }
    // Among these checks, a file with more track points than frames is refused.
    if (replay.gameMode > kModeEndless || !ResultInRange(replay.gameMode, result) ||
        replay.startFrame == 0 || replay.random.draws > kMostRandomDraws || !records ||
        !buttons.map || !countersInRange || frames > kMostReplayFrames || points > frames) {
        problem = "its header holds values no run can have";
        return false;
    }
    replay.records = *records;
    replay.buttons = *buttons.map;
    return true;
}

bool ReadInputs(ByteReader& in, std::uint32_t frames, std::vector<FrameInput>& inputs) {
    const auto packed = ReadColumn(in, frames, 0);
    if (!packed) return false;
    inputs.reserve(frames);
    for (const std::int64_t value : *packed) {
        const auto input = UnpackInput(value);
        if (!input) return false;
        inputs.push_back(*input);
    }
    return true;
}

bool ReadTrack(ByteReader& in, std::uint32_t points, std::vector<TrackPoint>& track) {
    const auto distances = ReadColumn(in, points, 2);
    const auto heights = ReadColumn(in, points, 2);
    const auto cells = ReadColumn(in, points, 0);
    if (!distances || !heights || !cells) return false;
    track.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
        const std::int64_t cell = (*cells)[i];
        // The cell is checked before it is narrowed to a byte.
        if (cell < 0 || cell > kNoCell) return false;
        track[i] = {static_cast<std::int32_t>((*distances)[i]),
                    static_cast<std::int32_t>((*heights)[i]), static_cast<std::uint8_t>(cell)};
    }
    return true;
}

}  // namespace

bool Replay::operator==(const Replay& other) const {
    // Two replays are equal when their files would be the same byte for byte.
    return EncodeReplay(*this) == EncodeReplay(other);
}

std::vector<std::uint8_t> EncodeReplay(const Replay& replay) {
    ByteWriter out;
    WriteHeader(out, replay);
    WriteColumn(out, ColumnOf(replay.inputs, PackInput), 0);
    WriteTrack(out, replay.track);
    // The CRC covers every byte before it, and DecodeReplay checks the last four bytes against the
    // rest.
    out.u32(Crc32(out.bytes()));
    return out.bytes();
}

ReplayRead DecodeReplay(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return {std::nullopt, "it is too short to be a replay"};
    const auto body = bytes.first(bytes.size() - 4);
    ByteReader check(bytes.last(4));
    // The verdict is held until the header is read, so a file of another game or format says so
    // instead of being called damaged.
    const bool whole = Crc32(body) == check.u32();
    ByteReader in(body);
    Replay replay;
    std::uint32_t frames = 0;
    std::uint32_t points = 0;
    std::string problem;
    if (!ReadHeader(in, replay, frames, points, problem)) return {std::nullopt, problem};
    if (!whole) return {std::nullopt, "it is damaged (its checksum does not match)"};
    // The inputs and the track must use up the body exactly, so a trailing byte also refuses the
    // file.
    if (!ReadInputs(in, frames, replay.inputs) || !ReadTrack(in, points, replay.track) ||
        !in.atEnd()) {
        return {std::nullopt, "its frames do not read as a replay's"};
    }
    return {replay, ""};
}

std::string BestReplayFile(int gameMode, bool assisted) {
    // A mode out of range falls back to endless, so the name is one of the best files. For
    // example, mode 1 assisted gives best-normal-assisted.replay.
    const int mode = gameMode >= 0 && gameMode <= kModeEndless ? gameMode : kModeEndless;
    return std::string("best-") + kModeNames[mode] + (assisted ? "-assisted" : "") + ".replay";
}

ReplayRead ReadReplayFile(const std::string& path) {
    if (IsFolder(path.c_str())) return {std::nullopt, "it is a folder, not a file"};
    bool tooLarge = false;
    const auto bytes = ReadSmallFile(path.c_str(), kLargestFile, &tooLarge);
    // kNoReplayFile marks a missing file, which TakeWaitingReplay skips instead of removing.
    if (!bytes) return {std::nullopt, kNoReplayFile};
    if (tooLarge) return {std::nullopt, "it is far too large for a replay"};
    return DecodeReplay(*bytes);
}

std::string ReplayTitle(int gameMode, int result) {
    static const char* const kTitles[] = {"SHORT", "NORMAL", "LONG", "ENDLESS"};
    const int mode = gameMode >= 0 && gameMode <= kModeEndless ? gameMode : kModeEndless;
    // Endless shows a distance, as in "ENDLESS 512 m", while the courses show a time, as in "SHORT
    // 1:23.456".
    if (mode == kModeEndless)
        return std::string(kTitles[mode]) + " " + std::to_string(result) + " m";
    return std::string(kTitles[mode]) + " " + TimeText(result);
}

bool BetterResult(int gameMode, int result, int than) {
    // The comparison is strict, so a tie is never better, and KeepIfBetter then keeps the run
    // already in the file.
    return gameMode == kModeEndless ? result > than : result < than;
}

namespace {

// Keeps the run in the best's file at `path` unless that holds one at least as good.
bool KeepIfBetter(const std::string& path, const Replay& replay, std::string* why) {
    const ReplayRead kept = ReadReplayFile(path);
    // A damaged file, or one holding another mode's run, is overwritten whatever the new result.
    if (kept.replay && kept.replay->gameMode == replay.gameMode &&
        !BetterResult(replay.gameMode, replay.result, kept.replay->result)) {
        // Having nothing to write counts as success.
        return true;
    }
    return WriteFileAtomically(path.c_str(), EncodeReplay(replay), why);
}

int BestResult(const SaveRecord& records, const AssistedRecords& assisted, int mode,
               bool wasAssisted) {
    const auto course = static_cast<std::size_t>(mode);
    // The assisted bests are kept apart, so a run is measured against the bests of its own kind.
    if (wasAssisted)
        return mode == kModeEndless ? assisted.bestDistance : assisted.bestTime[course];
    return mode == kModeEndless ? records.bestDistance : records.bestTime[course];
}

// A run that waited beside the best's file at `path`; `best` is its mode's best result now.
void TakeWaitingReplay(const std::string& path, const std::string& waiting, int mode,
                       bool wasAssisted, int best) {
    const ReplayRead read = ReadReplayFile(waiting);
    // The waiting file is gone, so there is nothing to read or remove.
    if (read.problem == kNoReplayFile) return;
    const char* name = waiting.c_str();
    // A waiting run is kept only while its result still equals its mode's best, so a run beaten
    // since it waited is removed.
    if (!read.replay || read.replay->gameMode != mode ||
        read.replay->assists.Any() != wasAssisted) {
        LogToConsole("%s is not a whole replay of its mode's run (%s), so it is removed", name,
                     read.replay ? "it holds another mode's run" : read.problem.c_str());
    } else if (read.replay->result != best) {
        LogToConsole("the run that waited in %s is no longer its mode's best, so it is removed",
                     name);
    } else if (std::string why; !KeepIfBetter(path, *read.replay, &why)) {
        LogToConsole("the run that waited in %s waits on, as %s cannot be written: %s", name,
                     path.c_str(), why.c_str());
        // Returning before the removal leaves the waiting file in place for a later merge.
        return;
    } else {
        LogToConsole("the run that waited in %s is merged into %s", name, path.c_str());
    }
    RemoveWaitingFile(waiting);
}

template <typename Visit>
void ForEachBestFile(Visit visit) {
    for (int mode = 0; mode <= kModeEndless; ++mode) {
        for (const bool assisted : {false, true})
            visit(mode, assisted, BestReplayFile(mode, assisted));
    }
}

}  // namespace

bool SaveBestReplay(const Replay& replay, std::string* why) {
    const FileLock lock(RecordsLockFile().c_str());
    // Assisted runs go to their own file, whichever assist was on.
    const std::string path = BestReplayFile(replay.gameMode, replay.assists.Any());
    // The lock is busy because another copy of the game holds it, so the run waits beside the
    // best's file instead of blocking.
    if (lock.Busy())
        return KeepWaiting(path.c_str(), EncodeReplay(replay), "the run's replay", why);
    // Earlier waiting runs are settled first, so this run is compared with the best that stands
    // after them.
    MergeWaitingSaves();
    return KeepIfBetter(path, replay, why);
}

bool ReplaysWait() {
    bool any = false;
    // Once a waiting file is found, the || skips the remaining checks.
    ForEachBestFile(
        [&any](int, bool, const std::string& path) { any = any || AnyWaiting(path.c_str()); });
    return any;
}

void TakeWaitingReplays(const SaveRecord& records) {
    // The SaveRecord holds only the plain bests, so the assisted ones are read from their own
    // file.
    const AssistedRecords assisted = ReadAssistedRecords();
    ForEachBestFile([&](int mode, bool wasAssisted, const std::string& path) {
        // Left temporaries beside each best's file are removed before its waiting files are
        // listed.
        RemoveLeftTemporaries(path.c_str());
        const int best = BestResult(records, assisted, mode, wasAssisted);
        for (const std::string& waiting : WaitingFiles(path.c_str()))
            TakeWaitingReplay(path, waiting, mode, wasAssisted, best);
    });
}
