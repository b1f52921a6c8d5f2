#include "busy_scene.h"

#include "common/loop_mode.h"
#include "common/run_state.h"
#include "platform/headless.h"
#include "platform/system.h"
#include "shell/frame_loop.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace {

// The longest course: the rival chases and the spawner sends every kind of thing.
constexpr int kCourse = 2;
constexpr unsigned kSeed = 1;

void PlayFrame() {
    HeadlessAdvanceClock(kFrameMilliseconds);
    RunFrame();
}

}  // namespace

// The scene reset and the stage start take one frame each before the run's first frame.
void BusyScene::restart() {
    HeadlessSetKeyboard({});
    HeadlessSetJoypad(0);
    HeadlessSetDrawing(false);
    SRand(kSeed);
    gameMode = kCourse;
    stageNo = kStageMain;
    loopMode = kLoopResetScene;
    for (int i = 0; i < 2 + kWarmUpFrames; ++i) PlayFrame();
    HeadlessSetDrawing(true);
    played_ = 0;
}

void BusyScene::frame() {
    PlayFrame();
    ++played_;
}

void BusyScene::updatePass() { UpdatePass(); }

void BusyScene::drawAndRemovalPasses() {
    DrawPass();
    RemovalPass();
    HeadlessAdvanceClock(kFrameMilliseconds);
    ++played_;
}
