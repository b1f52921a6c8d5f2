#include "shell/assets.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/input.h"
#include "common/picture_language.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/settings_folder.h"
#include "common/text_draw.h"
#include "common/texts.h"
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

// The sheet's file in that language (the Japanese one is the sheet's own path).
std::string SheetPath(const SheetFile& sheet, Language language) {
    return language == Language::kJapanese ? sheet.path : EnglishSheetPath(sheet);
}

// The sheet's handles in that language, loaded when its file is there and they are not yet.
bool LoadSheetIn(const SheetFile& sheet, Language language, std::vector<int>& handles) {
    if (!handles.empty()) return false;
    const std::string path = SheetPath(sheet, language);
    if (!FileThere(path)) return false;
    handles = LoadedFrom(sheet, path);
    return true;
}

// The Japanese sheet and the English one, those that are there; a sheet in neither is said.
void LoadSheet(const SheetFile& sheet) {
    std::vector<int> japanese;
    std::vector<int> english;
    LoadSheetIn(sheet, Language::kJapanese, japanese);
    LoadSheetIn(sheet, Language::kEnglish, english);
    if (japanese.empty() && english.empty()) japanese = LoadedFrom(sheet, sheet.path);
    std::copy(japanese.empty() ? english.begin() : japanese.begin(),
              japanese.empty() ? english.end() : japanese.end(), sheet.handles);
    const std::span<int> shown(sheet.handles, static_cast<std::size_t>(sheet.cells));
    KeepLanguageSheet(sheet.shortName, shown, std::move(japanese), std::move(english));
}

// The sheet's handles as kept in both languages; nothing before it is loaded.
const LanguageSheet* KeptSheet(const SheetFile& sheet) {
    for (const LanguageSheet& kept : LanguageSheets()) {
        if (kept.shown.data() == sheet.handles) return &kept;
    }
    return nullptr;
}

// The web page brings the sounds after the game has started: one not there yet is no fault,
// and is loaded when it comes.
bool soundsComeLater = false;
std::vector<const SoundFile*> awaitedSounds;

void LoadSound(const SoundFile& sound) {
    if (soundsComeLater && !FileThere(sound.path)) {
        *sound.handle = -1;
        awaitedSounds.push_back(&sound);
        return;
    }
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

bool LoadArrivedSheets() {
    bool loaded = false;
    for (const SheetFile& sheet : kSheets) {
        const LanguageSheet* kept = KeptSheet(sheet);
        if (!kept) continue;
        std::vector<int> japanese = kept->byLanguage[0];
        std::vector<int> english = kept->byLanguage[1];
        if (!LoadSheetIn(sheet, Language::kJapanese, japanese) &&
            !LoadSheetIn(sheet, Language::kEnglish, english))
            continue;
        KeepLanguageSheet(sheet.shortName, kept->shown, std::move(japanese), std::move(english));
        loaded = true;
    }
    if (loaded) ShowLanguage(shownLanguage);
    return loaded;
}

void SoundsComeLater() { soundsComeLater = true; }

bool LoadArrivedSounds() {
    std::vector<const SoundFile*> loading;
    std::vector<const SoundFile*> stillAwaited;
    for (const SoundFile* sound : awaitedSounds)
        (FileThere(sound->path) ? loading : stillAwaited).push_back(sound);
    if (loading.empty()) return false;
    awaitedSounds = std::move(stillAwaited);
    for (const SoundFile* sound : loading) LoadSound(*sound);
    StartArrivedStageMusic();
    return true;
}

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
