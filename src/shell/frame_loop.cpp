#include "shell/frame_loop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "actors/ghost.h"
#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/system.h"
#include "records/records.h"
#include "records/replay_session.h"
#include "screens/backgrounds.h"
#include "shell/assets.h"
#include "shell/replay_caption.h"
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

// The assists in words for the log: "GAME SPEED 80% / INVINCIBLE".
std::string AssistsInWords(const Assists& assists) {
    std::string words;
    const auto add = [&words](const std::string& word) {
        words += (words.empty() ? "" : " / ") + word;
    };
    if (assists.speed != 100)
        add(std::string(Tr(TextId::kAssistSpeed)) + " " +
            Tr(TextId::kPercent, {std::to_string(assists.speed)}));
    if (assists.invincible) add(Tr(TextId::kAssistInvincible));
    if (assists.reducedFlashing) add(Tr(TextId::kReducedFlashing));
    return words;
}

// The window, the pace and the log follow what the player changed.
void FollowSettings(const Settings& before, const Settings& now) {
    if (now.windowScale != before.windowScale) SetWindowScale(now.windowScale);
    if (now.fullScreen != before.fullScreen) SetFullScreen(now.fullScreen);
    SetFrameInterval(FrameInterval());
    if (now.assists == before.assists) return;
    if (now.assists.Any()) {
        printfDx("%s\n", Tr(TextId::kLogAssistOn, {AssistsInWords(now.assists)}).c_str());
    } else {
        printfDx("%s\n", Tr(TextId::kLogAssistOff));
    }
}

}  // namespace

int FrameInterval() {
    const int speed = settings.assists.speed;
    return (kFrameMilliseconds * 100 + speed / 2) / speed;
}

int FrameWait(int now, int last) {
    const std::int64_t elapsed = std::int64_t{now} - last;
    const int interval = FrameInterval();
    return static_cast<int>(std::clamp<std::int64_t>(interval - elapsed, 0, interval));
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
    SetSettingsListener(FollowSettings);
    LoadAssets();
    return 0;
}

bool StepFrame() {
    if (ProcessMessage() != 0) return false;
    if (ClearDrawScreen(nullptr) != 0) return false;
    ++frameCount;
    StartReplayFrame();
    runGoing = stageNo == kStageMain && playState == kPlayRunning;
    TakeReplayFrameInput();
    if (!FollowReplayEnd()) return false;
    ToggleMuteOnKey();
    if (!DoLoopMode()) return false;
    EndReplayFrame();
    DrawReplayCaption();
    if (keyCount[kKeyEscape] != 0 && !capturingKey) return false;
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

void GameEnd() { DxLib_End(); }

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
