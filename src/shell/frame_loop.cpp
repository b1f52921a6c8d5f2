#include "shell/frame_loop.h"

#include <algorithm>
#include <cstdint>

#include "actors/ghost.h"
#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/system.h"
#include "records/records.h"
#include "records/replay_session.h"
#include "screens/backgrounds.h"
#include "shell/assets.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"
#include "world/camera.h"
#include "world/objlist.h"

int lastFrameTime = 0;

namespace {

constexpr int kScreenRows = kScreenHeight / kCellSize;

// The work of the loop mode; false when the mode is not one of the three.
bool DoLoopMode() {
    switch (loopMode) {
        case kLoopStartStage:
            StartStage();
            loopMode = kLoopPlay;
            return true;
        case kLoopPlay:
            UpdatePass();
            DrawPass();
            RemovalPass();
            return true;
        case kLoopResetScene:
            ResetScene();
            loopMode = kLoopStartStage;
            return true;
        default: return false;
    }
}

}  // namespace

int FrameWait(int now, int last) {
    const std::int64_t elapsed = std::int64_t{now} - last;
    return static_cast<int>(
        std::clamp<std::int64_t>(kFrameMilliseconds - elapsed, 0, kFrameMilliseconds));
}

int GameStart() {
    ChangeWindowMode(1);
    SetGraphMode(kScreenWidth, kScreenHeight, 16, 60);
    SetMainWindowText("ぽこたんらん！");
    SetWindowIconID(101);
    SetFrameInterval(kFrameMilliseconds);
    if (DxLib_Init() == -1) return -1;
    if (SetDrawScreen(DX_SCREEN_BACK) != 0) return -1;
    loopMode = kLoopStartStage;
    frameCount = 0;
    lastFrameTime = 0;
    LoadAssets();
    return 0;
}

bool StepFrame() {
    if (ProcessMessage() != 0) return false;
    if (ClearDrawScreen(nullptr) != 0) return false;
    ++frameCount;
    StartReplayFrame();
    TakeReplayFrameInput();
    ToggleMuteOnKey();
    if (!DoLoopMode()) return false;
    EndReplayFrame();
    if (keyCount[kKeyEscape] != 0) return false;
    SavePendingRecords();
    ScreenFlip();
    return true;
}

bool RunFrame() {
    if (!StepFrame()) return false;
    const int wait = FrameWait(GetNowCount(0), lastFrameTime);
    if (wait > 0) Sleep(wait);
    lastFrameTime = GetNowCount(0);
    return true;
}

void GameEnd() {
    FinishPendingRecords();
    DxLib_End();
}

int GameMain(const std::string& replayFile) {
    ReplayRead replay;
    if (!replayFile.empty() && !(replay = ReadReplayFile(replayFile)).replay) {
        LogToConsole("cannot play %s: %s", replayFile.c_str(), replay.problem.c_str());
        return 1;
    }
    if (GameStart() != 0) return -1;
    if (replay.replay) WatchReplay(*replay.replay);
    while (RunFrame()) {
    }
    GameEnd();
    return 0;
}

// The camera shows the bottom rows of the stage's map.
void ResetStageState() {
    camX = 0.0;
    camY = static_cast<double>((CurrentStage().height - kScreenRows) * kCellSize);
    ResetRunState();
    hiscoreOpen = 0;
}

// Resets the camera and the run, puts the scenery back and loads the stage's map.
void StartStage() {
    ResetStageState();
    objList.pushFrontScenery(mapObject);
    objList.pushFrontScenery(haikeiObject);
    LoadStageMap();
    StartGhost();
}
