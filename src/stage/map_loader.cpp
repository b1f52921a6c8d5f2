#include "stage/map_loader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/log.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"

int musicHandles[kMusicCount];
int musicHandle = -1;

namespace {

ObjectFactory objectFactory = nullptr;

// Without a factory (a tool that only reads maps) the named objects are not made.
void Spawn(const std::string& name, double x, double y) {
    if (objectFactory) objectFactory(name, x, y);
}

constexpr std::size_t kMaxCellBytes = 15;
constexpr int kEmptyCell = -1;
constexpr int kMusicVolume = 100;

// The leading decimal number of a text: white space skipped, an optional sign, digits;
// anything after them ignored. Too large a number saturates instead of overflowing.
int LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT_MAX} + 1);
    }
    value = negative ? -value : std::min<std::int64_t>(value, INT_MAX);
    return static_cast<int>(value);
}

struct RawCell {
    std::string text;
    bool tooLong = false;
    bool atEnd = false;  // the file ended before this cell began
};

// Reads one cell up to its separator (',' or '\n') or the end of the file. Bytes beyond the
// 15 a cell may hold are read and dropped, so a long cell cannot spill into the next. A carriage
// return is part of the cell: "5\r" still reads as 5, but "0\r" is not "0".
RawCell ReadCell(int file) {
    RawCell cell;
    int byte = FileRead_getc(file);
    if (byte < 0) {
        cell.atEnd = true;
        return cell;
    }
    for (; byte >= 0 && byte != ',' && byte != '\n'; byte = FileRead_getc(file)) {
        if (cell.text.size() < kMaxCellBytes) {
            cell.text.push_back(static_cast<char>(byte));
        } else {
            cell.tooLong = true;
        }
    }
    return cell;
}

struct LoadProblems {
    int tooLong = 0;
    int firstTooLongRow = 0;
    int firstTooLongColumn = 0;
    int missingCells = 0;
};

void ReportProblems(const std::string& path, const LoadProblems& problems) {
    if (problems.tooLong > 0) {
        printfDx("%s: %d cell(s) longer than 15 bytes left empty (first at row %d, column %d)\n",
                 path.c_str(), problems.tooLong, problems.firstTooLongRow,
                 problems.firstTooLongColumn);
    }
    if (problems.missingCells > 0) {
        printfDx("%s: the file ends %d cell(s) early; they are left empty\n", path.c_str(),
                 problems.missingCells);
    }
}

// Fills the stage's rectangle of the grid row by row, creating the objects that cells name.
LoadProblems ReadCells(int file, const StageInfo& stage) {
    LoadProblems problems;
    for (int row = 0; row < stage.height; ++row) {
        for (int column = 0; column < stage.width; ++column) {
            int& target = mapObject.mapCells[row][column];
            const RawCell cell = problems.missingCells ? RawCell{"", false, true} : ReadCell(file);
            if (cell.atEnd) {
                ++problems.missingCells;
                target = kEmptyCell;
            } else if (cell.tooLong) {
                if (problems.tooLong++ == 0) {
                    problems.firstTooLongRow = row;
                    problems.firstTooLongColumn = column;
                }
                target = kEmptyCell;
            } else {
                const CellText read = ReadCellText(cell.text);
                if (read.spawns) {
                    Spawn(read.name, (column + 0.5) * kCellSize, (row + 0.5) * kCellSize);
                }
                target = read.value;
            }
        }
    }
    return problems;
}

void StartStageMusic(const StageInfo& stage) {
    musicHandle = -1;
    if (stage.music < 0 || stage.music >= kMusicCount) return;
    musicHandle = musicHandles[stage.music];
    ChangeVolumeSoundMem(kMusicVolume, musicHandle);
    PlaySoundMem(musicHandle, DX_PLAYTYPE_LOOP, 1);
}

}  // namespace

void StartArrivedStageMusic() {
    const StageInfo& stage = CurrentStage();
    if (musicHandle != -1 || stage.music < 0 || stage.music >= kMusicCount ||
        musicHandles[stage.music] == -1)
        return;
    StartStageMusic(stage);
}

void SetObjectFactory(ObjectFactory factory) { objectFactory = factory; }

CellText ReadCellText(const std::string& text) {
    if (const int number = LeadingNumber(text); number != 0) return {number, false, ""};
    if (text == "0") return {0, false, ""};
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return {kEmptyCell, true, text};
    return {LeadingNumber(text.substr(colon + 1)), true, text.substr(0, colon)};
}

void LoadStageMap() {
    const StageInfo& stage = CurrentStage();
    const std::string path = "./csv/" + stage.name + ".csv";
    const int file = FileRead_open(path.c_str(), 0);
    if (file == 0) {
        printfDx("read errer\n");
        return;
    }
    const LoadProblems problems = ReadCells(file, stage);
    FileRead_close(file);
    ReportProblems(path, problems);
    StartStageMusic(stage);
}
