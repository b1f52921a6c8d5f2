#include "shell/assets.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/input.h"
#include "common/picture_language.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/settings_folder.h"
#include "common/text_draw.h"
#include "platform/audio.h"
#include "platform/files.h"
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
    {"./gazo/パネル.png", "panel", panelHandles, kPanelCells, 1, 2, 480, 352, false},
    {"./gazo/文字.png", "glyph", glyphHandles, kGlyphCount, kGlyphAcross, kGlyphDown,
     kGlyphCellWidth, kGlyphCellHeight, false},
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

bool FileThere(const std::string& path) {
    const int file = FileRead_open(path.c_str());
    if (file == 0) return false;
    FileRead_close(file);
    return true;
}

// The sheet's handles from that file; none when it cannot be loaded.
std::vector<int> LoadedFrom(const SheetFile& sheet, const std::string& path) {
    std::vector<int> handles(static_cast<std::size_t>(sheet.cells));
    const auto load = sheet.mirrored ? LoadReverseDivGraph : LoadDivGraph;
    if (load(path.c_str(), sheet.cells, sheet.across, sheet.down, sheet.cellWidth, sheet.cellHeight,
             handles.data(), 0) != 0) {
        printfDx("cannot load the picture %s\n", path.c_str());
    }
    return handles;
}

// The Japanese sheet, and the English one when the game has it.
void LoadSheet(const SheetFile& sheet) {
    std::vector<int> japanese = LoadedFrom(sheet, sheet.path);
    const std::string english = EnglishSheetPath(sheet);
    std::vector<int> inEnglish =
        FileThere(english) ? LoadedFrom(sheet, english) : std::vector<int>{};
    std::copy(japanese.begin(), japanese.end(), sheet.handles);
    const std::span<int> shown(sheet.handles, japanese.size());
    KeepLanguageSheet(sheet.shortName, shown, std::move(japanese), std::move(inEnglish));
}

void LoadSound(const SoundFile& sound) {
    *sound.handle = LoadSoundMemBase(sound.path, kSoundBuffers, -1);
    if (*sound.handle == -1) printfDx("cannot load the sound %s\n", sound.path);
    SetSoundGroup(*sound.handle, sound.group);
}

}  // namespace

std::span<const SheetFile> SheetFiles() { return kSheets; }

std::string EnglishSheetPath(const SheetFile& sheet) {
    const std::string path = sheet.path;
    const std::size_t slash = path.find_last_of('/');
    return path.substr(0, slash) + "/en" + path.substr(slash);
}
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
    for (const std::string& line : OpenSettingsFolder()) printfDx("%s\n", line.c_str());
    LoadButtonMap();
    LoadSettings();
    InitStageTable();
    SetObjectFactory(SpawnObject);
}
