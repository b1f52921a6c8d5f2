#include "shell/assets.h"

#include <iterator>

#include "common/input.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "records/records.h"
#include "screens/backgrounds.h"
#include "shell/factory.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"
#include "world/draw_order.h"

namespace {

constexpr int kSoundBuffers = 3;

const SheetFile kSheets[] = {
    {"./gazo/マップ.png", "tile", mapObject.tileHandles, kTileSheetTiles, 32, 24, 32, 32, false},
    {"./gazo/背景.png", "bg", haikeiObject.bgHandles, kBackgroundCells, 3, 5, 512, 448, false},
    {"./gazo/みけ.png", "chara", charaHandles, kCharaCells, 8, 4, 96, 96, false},
    {"./gazo/みけ.png", "charaRev", charaHandlesRev, kCharaCells, 8, 4, 96, 96, true},
    {"./gazo/大物.png", "big", bigHandles, kBigCells, 2, 2, 512, 384, false},
    {"./gazo/小物.png", "small", smallHandles, kSmallCells, 16, 12, 32, 32, false},
    {"./gazo/選択.png", "menu", menuHandles, kMenuCells, 4, 6, 256, 128, false},
    {"./gazo/敵.png", "enemy", enemyHandles, kEnemyCells, 4, 6, 128, 128, false},
};

const SoundFile kSounds[] = {
    {"./oto/se/janp.wav", &seJanp},
    {"./oto/se/tomar.wav", &seTomar},
    {"./oto/se/aito.wav", &seAito},
    {"./oto/se/tdamage.wav", &seTdamage},
    {"./oto/se/mawa.wav", &seMawa},
    {"./oto/se/SE_雷.wav", &seThunder},
    {"./oto/se/SE_Kansei.wav", &seKansei},
    {"./oto/se/SE_ド.wav", &seDo},
    {"./oto/se/SE_ソ.wav", &seSo},
    {"./oto/piano.mp3", &musicHandles[0], SoundGroup::kMusic},
};

void LoadSheet(const SheetFile& sheet) {
    const auto load = sheet.mirrored ? LoadReverseDivGraph : LoadDivGraph;
    if (load(sheet.path, sheet.cells, sheet.across, sheet.down, sheet.cellWidth, sheet.cellHeight,
             sheet.handles, 0) != 0) {
        printfDx("cannot load the picture %s\n", sheet.path);
    }
}

void LoadSound(const SoundFile& sound) {
    *sound.handle = LoadSoundMemBase(sound.path, kSoundBuffers, -1);
    if (*sound.handle == -1) printfDx("cannot load the sound %s\n", sound.path);
    SetSoundGroup(*sound.handle, sound.group);
}

}  // namespace

std::span<const SheetFile> SheetFiles() { return kSheets; }
std::span<const SoundFile> SoundFiles() { return kSounds; }

void LoadAssets() {
    for (const SheetFile& sheet : kSheets) LoadSheet(sheet);
    for (const SoundFile& sound : kSounds) LoadSound(sound);
    musicHandle = -1;
    mapObject.drawOrder = kDrawTileMap;
    mapObject.name = "map";
    gameMode = kModeEndless;
    haikeiObject.drawOrder = kDrawBackground;
    haikeiObject.name = "haikei";
    SetDefaultRecords();
    LoadButtonMap();
    LoadSettings();
    InitStageTable();
    SetObjectFactory(SpawnObject);
}
