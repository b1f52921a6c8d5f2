#include "actors/ghost.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/handles.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "stage/stage_table.h"
#include "world/camera.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr int kGhostAlpha = 120;
constexpr int kTint[] = {150, 205, 255};  // pale blue
constexpr double kLeftEdge = -64;
constexpr double kRightEdge = 512 + 64;

std::vector<TrackPoint> track;
std::array<bool, kCourseCount> refusalSaid{};

bool ShowsGhost() {
    return playState == kPlayCountdown || playState == kPlayRunning || playState == kPlayPaused;
}

// The ghost's run distance in pixels at a step of the clock; past the end of its track it runs
// on at its last pace.
double GhostDistance(std::size_t step) {
    const std::size_t last = track.size() - 1;
    if (step <= last) return track[step].distance / kTrackScale;
    const double pace =
        last > 0 ? (track[last].distance - track[last - 1].distance) / kTrackScale : 0.0;
    return track[last].distance / kTrackScale + pace * static_cast<double>(step - last);
}

void DrawGhost() {
    if (track.empty() || !ShowsGhost()) return;
    const auto* player = dynamic_cast<const C_chara*>(FindObject("zenta"));
    // While the player blinks after a hit, the blinking cat stays the one cat to see.
    if (!player || player->damageTimer > 0) return;
    const auto step = static_cast<std::size_t>(runTime / kFrameMilliseconds);
    const TrackPoint& point = track[std::min(step, track.size() - 1)];
    const double x = player->x + GhostDistance(step) - runDistance;
    if (point.cell >= kCharaCells || x - camX < kLeftEdge || x - camX > kRightEdge) return;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, kGhostAlpha);
    SetDrawBright(kTint[0], kTint[1], kTint[2]);
    DrawRotaGraphF(static_cast<float>(x - camX), static_cast<float>(point.y - camY), 1.0, 0.0,
                   charaHandles[point.cell], 1);
    SetDrawBright(255, 255, 255);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void LoadTrack() {
    const std::string file = BestReplayFile(gameMode);
    ReplayRead read = ReadReplayFile(file);
    if (read.replay && read.replay->gameMode == gameMode) {
        track = std::move(read.replay->track);
        return;
    }
    const bool missing = !read.replay && read.problem == kNoReplayFile;
    if (!missing && !refusalSaid[static_cast<std::size_t>(gameMode)]) {
        printfDx("%s is not used for the ghost: %s\n", file.c_str(),
                 read.replay ? "it is another mode's run" : read.problem.c_str());
        refusalSaid[static_cast<std::size_t>(gameMode)] = true;
    }
}

}  // namespace

void StartGhost() {
    track.clear();
    const bool wanted = stageNo == kStageMain && IsCourseMode() && settings.ghost;
    if (wanted && !WatchingReplay()) LoadTrack();
    SetDrawnAmongObjects(kDrawGhost, track.empty() ? std::function<void()>() : DrawGhost);
}
