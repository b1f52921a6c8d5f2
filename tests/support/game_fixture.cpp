#include "support/game_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/system.h"
#include "records/records.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"
#include "world/camera.h"

namespace fs = std::filesystem;

namespace {

fs::path folder;

class GameEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        char pattern[] = "/tmp/pokotan-test-XXXXXX";
        folder = mkdtemp(pattern);
        const fs::path data = POKOTAN_DATA_DIR;
        fs::create_directory_symlink(data / "gazo", folder / "gazo");
        fs::create_directory_symlink(data / "oto", folder / "oto");
        fs::copy(data / "csv", folder / "csv");  // a copy: tests write maps of their own
        fs::current_path(folder);
        SetHeadlessMode(true);
        ASSERT_EQ(DxLib_Init(), 0);
        LoadAssets();
    }
    void TearDown() override {
        objList.clear();
        DxLib_End();
        fs::current_path("/");
        fs::remove_all(folder);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GameEnvironment);

std::string SoundName(int handle) {
    for (const SoundFile& sound : SoundFiles()) {
        if (*sound.handle != handle) continue;
        std::string path = sound.path;
        path = path.substr(path.find_last_of('/') + 1);
        return path.substr(0, path.find_last_of('.'));
    }
    return "?";
}

}  // namespace

fs::path GameFolder() { return folder; }

void GameTest::SetUp() {
    objList.clear();
    fs::current_path(folder);
    fs::remove(folder / "datasave.dat");
    fs::remove(folder / "configsave.dat");
    stageNo = kStageMain;
    loopMode = kLoopPlay;
    ResetStageState();
    gameMode = kModeEndless;
    rivalDistance = 0;
    SetDefaultRecords();
    musicHandle = -1;
    SetDefaultButtonMap();
    ReleaseAll();
    std::memset(mapObject.mapCells, 0xff, sizeof mapObject.mapCells);  // all -1: empty
    clsDx();
    SRand(1);
    SetSoundStartListener([this](int handle) { sounds.push_back(SoundName(handle)); });
    SetLogListener([this](const std::string& text) { logs.push_back(text); });
}

void GameTest::TearDown() {
    SetSoundStartListener(nullptr);
    SetLogListener(nullptr);
    objList.clear();
}

void GameTest::Press(Button button) { padCount[buttonPad[button]] = 1; }

void GameTest::ReleaseAll() {
    std::fill(std::begin(keyCount), std::end(keyCount), 0);
    std::fill(std::begin(padCount), std::end(padCount), 0);
    HeadlessSetKeyboard({});
    HeadlessSetJoypad(0);
}

void GameTest::Passes(int frames) {
    for (int i = 0; i < frames; ++i) {
        UpdatePass();
        DrawPass();
        RemovalPass();
        ReleaseAll();
    }
}

C_obj* GameTest::Find(const std::string& name) {
    for (C_obj* o : objList) {
        if (o->name == name) return o;
    }
    return nullptr;
}

int GameTest::Count(const std::string& name) {
    int count = 0;
    for (C_obj* o : objList) count += o->name == name;
    return count;
}

std::vector<std::string> GameTest::Names() {
    std::vector<std::string> names;
    for (C_obj* o : objList) names.push_back(o->name);
    return names;
}

void GameTest::FlatGround(int groundRow) {
    for (int row = groundRow; row < CurrentStage().height; ++row) {
        for (int column = 0; column < CurrentStage().width; ++column) {
            mapObject.mapCells[row][column] = 0;
        }
    }
}
