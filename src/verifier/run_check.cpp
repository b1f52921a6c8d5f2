#include "verifier/run_check.h"

#include <array>
#include <optional>

#include "common/loop_mode.h"
#include "common/run_state.h"
#include "platform/headless.h"
#include "records/records.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/frame_loop.h"

namespace {

Verdict Refused(std::string reason) { return {false, 0, 0, std::move(reason)}; }

// The run's result when the frame just played made it a record of its mode: the moment a run's
// replay is kept.
std::optional<int> RecordMade(int gameMode, const SaveRecord& before) {
    if (gameMode == kModeEndless) {
        if (bestDistance == before.bestDistance) return std::nullopt;
        return bestDistance;
    }
    if (bestTime[gameMode] == before.bestTime[gameMode] || bestTime[gameMode] != runTime)
        return std::nullopt;
    return runTime;
}

// "1:24.384" or "512 m": the title without its mode.
std::string ResultText(int gameMode, int result) {
    const std::string title = ReplayTitle(gameMode, result);
    return title.substr(title.find(' ') + 1);
}

// Plays the replay's frames; the first record its run makes must come on its last frame.
Verdict Play(const Replay& replay) {
    WatchReplay(replay);
    HeadlessSetKeyboard({});
    HeadlessSetJoypad(0);
    HeadlessSetWindowActive(true);
    SaveRecord before = replay.records;  // what the first frame puts the game at
    const std::size_t frames = replay.inputs.size();
    for (std::size_t frame = 1; frame <= frames; ++frame) {
        HeadlessAdvanceClock(kFrameMilliseconds);
        if (!RunFrame()) return Refused("the game ended before the run did");
        const auto made = RecordMade(replay.gameMode, before);
        before = CurrentRecords();
        if (!made) continue;
        if (frame != frames) {
            return Refused("the run ends " + std::to_string(frames - frame) +
                           " frames before the replay does");
        }
        if (*made != replay.result) {
            return Refused("the run ends with " + ResultText(replay.gameMode, *made) +
                           ", not the " + ResultText(replay.gameMode, replay.result) +
                           " the replay claims");
        }
        return {true, replay.gameMode, replay.result, ""};
    }
    return Refused("the run does not end within the replay's frames as it claims");
}

}  // namespace

Verdict CheckRun(std::span<const std::uint8_t> replayBytes) {
    const ReplayRead read = DecodeReplay(replayBytes);
    if (!read.replay) return Refused("the replay cannot be read: " + read.problem);
    const Replay& replay = *read.replay;
    if (replay.gameVersion != POKOTAN_VERSION) {
        return Refused("the replay is of version " + replay.gameVersion +
                       " of the game; this board takes version " POKOTAN_VERSION);
    }
    if (replay.assists.Any())
        return Refused("the run was played with an assist; the boards take plain runs only");
    return Play(replay);
}
