// A run kept to be played again exactly, and its file. A run is the game from the frame that
// starts the run's stage to the frame that made its record; what it needs to play the same way
// again is where the random numbers stood, the records and buttons it started with, and the input
// of every frame. It also keeps the player's place and picture at each step of the run's clock,
// for the ghost of a course's best run.
//
// The file, little-endian throughout:
//   "PKRP", format (2), the game's version (a byte of length and its text)
//   the assists the run was played with (format 2 only; a format 1 file is a plain run): the
//     speed in percent (100, 90, 80, 70) and a byte of flags (bit 0 invincible, bit 1 reduced
//     flashing)
//   mode (0..2 the courses, 3 endless), result (u32: the course's time in milliseconds, or the
//   endless run's metres), start frame (u32: the frame number the run started at), the random
//   numbers' seed (u32) and draws (u64), the records at the start (datasave.dat's 20 bytes), the
//   button map (configsave.dat's 64 bytes), the counters of the eight buttons' keys and of the 16
//   pad slots (u32 each), the number of frames (u32) and of track points (u32)
//   the frames' input: one column of order 0 (bits 0-7 the buttons' keys, 8-23 the slots, 24 set
//     while the window has lost the focus)
//   the track: distance in sixteenths of a pixel (order 2), height in pixels (order 2), the
//     player's picture cell (order 0; 255 none)
//   the CRC-32 of every byte before it (u32)
// (columns: see byte_coding.h). A file that does not read exactly so is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/assists.h"
#include "common/button_map.h"
#include "common/input.h"
#include "platform/system.h"
#include "records/records.h"

inline constexpr std::uint8_t kReplayFormat = 2;
inline constexpr std::uint8_t kPlainReplayFormat = 1;  // before the assists: read as plain runs
inline constexpr std::uint8_t kNoCell = 255;
inline constexpr double kTrackScale = 16;  // a track's distances are in sixteenths of a pixel
// Ten hours of frames: beyond any run (the endless run's longest takes about three), small
// enough that a damaged count cannot ask for more than a few tens of megabytes.
inline constexpr std::uint32_t kMostReplayFrames = 60 * 60 * 60 * 10;
// Random numbers drawn before a run starts: the things of some twenty thousand runs in one
// sitting (a course draws a few hundred), few enough that putting the generator back there,
// which draws them all again, takes about 25 ms (more would stall the game, and fuzzing, for
// as long as a file asks).
inline constexpr std::uint64_t kMostRandomDraws = std::uint64_t{1} << 22;

// The player at one step of the run's clock.
struct TrackPoint {
    std::int32_t distance = 0;  // runDistance in sixteenths of a pixel
    std::int32_t y = 0;
    std::uint8_t cell = kNoCell;  // of charaHandles
    bool operator==(const TrackPoint&) const = default;
};

struct Replay {
    std::string gameVersion;
    int gameMode = 0;
    int result = 0;
    std::uint32_t startFrame = 1;
    RandomPosition random;
    SaveRecord records;
    ButtonMap buttons;
    InputCounters counters;
    Assists assists;
    std::vector<FrameInput> inputs;
    std::vector<TrackPoint> track;

    bool operator==(const Replay&) const;
};

std::vector<std::uint8_t> EncodeReplay(const Replay& replay);
struct ReplayRead {
    std::optional<Replay> replay;
    std::string problem;  // why not, in words
};
ReplayRead DecodeReplay(std::span<const std::uint8_t> bytes);

// The file that keeps the best run of a mode: best-short.replay, best-normal.replay,
// best-long.replay, best-endless.replay in the game's folder; a run played with an assist is
// kept apart, in best-short-assisted.replay and so on (never the ghost).
std::string BestReplayFile(int gameMode, bool assisted = false);
// Reads a replay file; a missing, damaged or foreign file gives the reason instead (for a missing
// one, kNoReplayFile).
inline constexpr const char* kNoReplayFile = "there is no such file";
ReplayRead ReadReplayFile(const std::string& path);
// Keeps the run as its mode's best (an assisted run as its mode's assisted best), unless the file
// already holds one at least as good (another copy of the game may have saved it); under the
// records' lock, replaced in one step. It never waits for the lock: while another copy of the
// game holds it, the run goes at once to a waiting file beside the best's. False with the reason
// when it could not be written.
bool SaveBestReplay(const Replay& replay, std::string* why = nullptr);
// Whether any run waits beside a best's file, or the temporary of one.
bool ReplaysWait();
// With the records' lock held: each run that waited is kept as its mode's best when it still
// is the best of `records` (of assisted.txt for an assisted run) and beats the kept one, and its
// waiting file removed; one that is no longer the best, or damaged, is removed and the console
// says so.
void TakeWaitingReplays(const SaveRecord& records);
// How a kept run is named to the player: its mode and its result, "NORMAL 1:24.384" for a
// course's time (m:ss.mmm, as the game shows it) and "ENDLESS 512 m" for a distance.
std::string ReplayTitle(int gameMode, int result);
// Whether a result beats another of the same mode: a shorter time, a longer distance.
bool BetterResult(int gameMode, int result, int than);
