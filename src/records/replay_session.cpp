#include "records/replay_session.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "common/handles.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "platform/log.h"
#include "records/assisted_records.h"
#include "stage/fades.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace {

struct Recording {
    Replay replay;
    SaveRecord recordsBefore;  // at the start of the frame
};

struct Watching {
    Replay replay;
    bool started = false;
    std::size_t next = 0;  // the frame of the replay that comes next
};

std::optional<Recording> recording;
std::optional<Watching> watching;

bool RunStageStarts() { return loopMode == kLoopStartStage && stageNo == kStageMain; }

void BeginRecording() {
    if (GetRandomPosition().draws > kMostRandomDraws) return;
    Replay& replay = recording.emplace().replay;
    replay.gameVersion = POKOTAN_VERSION;
    replay.gameMode = gameMode;
    replay.startFrame = static_cast<std::uint32_t>(frameCount);
    replay.random = GetRandomPosition();
    replay.records = CurrentRecords();
    replay.buttons = CurrentButtonMap();
    replay.counters = SaveCounters();
    replay.assists = settings.assists;  // the run's, as its stage start takes them
}

// The scene as every run's stage finds it: the fade-out that led to it, black and about to
// bring the fade-in.
void SetSceneOfRunStart() {
    ResetScene();
    objList.clear();
    auto fade = std::make_unique<C_feedout>(kStageMain);
    fade->alpha = 255;
    fade->fadeFrames = 1;
    PushObject(std::move(fade));
}

// Puts the game where the replay's run began.
void StartWatching(const Replay& replay) {
    SetRecordsSaved(false);
    UseRecords(replay.records);
    UseButtonMap(replay.buttons);
    RestoreCounters(replay.counters);
    SetRandomPosition(replay.random);
    gameMode = replay.gameMode;
    stageNo = kStageMain;
    loopMode = kLoopStartStage;
    frameCount = static_cast<int>(replay.startFrame);
    SetSceneOfRunStart();
}

std::uint8_t CellOf(int handle) {
    for (int cell = 0; cell < kCharaCells; ++cell) {
        if (charaHandles[cell] == handle) return static_cast<std::uint8_t>(cell);
    }
    return kNoCell;
}

// One point for every step of the run's clock so far; none before the player is there.
void NoteTrack(std::vector<TrackPoint>& track) {
    const auto* player = dynamic_cast<const C_chara*>(FindObject("zenta"));
    if (!player) return;
    const auto steps = static_cast<std::size_t>(runTime / kFrameMilliseconds);
    while (track.size() <= steps) {
        track.push_back({static_cast<std::int32_t>(std::lround(runDistance * kTrackScale)),
                         static_cast<std::int32_t>(std::lround(player->y)), CellOf(player->graph)});
    }
}

// The run's result when this frame made it a record of its mode.
std::optional<int> RecordMadeThisFrame(const SaveRecord& before) {
    if (IsCourseMode()) {
        const bool made =
            bestTime[gameMode] != before.bestTime[gameMode] && bestTime[gameMode] == runTime;
        return made ? std::optional(runTime) : std::nullopt;
    }
    const int score = ScoreOf(runDistance);
    const bool made = bestDistance != before.bestDistance && bestDistance == score;
    return made ? std::optional(score) : std::nullopt;
}

void KeepRecordedRun(int result) {
    Replay& replay = recording->replay;
    replay.result = result;
    std::string why;
    if (!SaveBestReplay(replay, &why))
        LogToConsole("the run's replay is not kept: %s", why.c_str());
    recording.reset();
}

}  // namespace

void StartReplayFrame() {
    if (watching) {
        if (!watching->started) StartWatching(watching->replay);
        watching->started = true;
        return;
    }
    if (RunStageStarts()) BeginRecording();
    if (recording) recording->recordsBefore = CurrentRecords();
}

void TakeReplayFrameInput() {
    if (!watching || ReplayEnded()) {
        UpdateKeyCounters();
        UpdatePadCounters();
        if (recording) recording->replay.inputs.push_back(LastFrameInput());
        return;
    }
    const auto& inputs = watching->replay.inputs;
    UpdateCountersFrom(watching->next < inputs.size() ? inputs[watching->next] : FrameInput{});
    ++watching->next;
}

bool ReplayEnded() { return watching && watching->next >= watching->replay.inputs.size(); }

// The player's own buttons and saved records again, as before the replay.
void StopWatching() {
    watching.reset();
    replayAssists.reset();
    LoadButtonMap();
    SetRecordsSaved(true);
}

bool ReplayEndChosen() {
    return ReplayEnded() && (ButtonPressed(BUTTON_Z) || ButtonPressed(BUTTON_X));
}

void EndReplayFrame() {
    if (!recording) return;
    NoteTrack(recording->replay.track);
    if (const auto result = RecordMadeThisFrame(recording->recordsBefore)) {
        KeepRecordedRun(*result);
    } else if (const auto assisted = TakeAssistedResultKept()) {
        KeepRecordedRun(*assisted);  // kept apart, by the assists the replay carries
    } else if (recording->replay.inputs.size() >= kMostReplayFrames) {
        recording.reset();
    }
}

void WatchReplay(const Replay& replay) {
    recording.reset();
    watching.emplace().replay = replay;
    replayAssists = replay.assists;
}

bool WatchingReplay() { return watching.has_value(); }

const Replay* WatchedReplay() { return watching ? &watching->replay : nullptr; }

int ReplayFramesLeft() {
    if (!watching) return 0;
    const std::size_t frames = watching->replay.inputs.size();
    return watching->next < frames ? static_cast<int>(frames - watching->next) : 0;
}
