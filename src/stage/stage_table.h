// The stages of the game and which one is running.
#pragma once

#include <string>

struct StageInfo {
    std::string name;  // also the map file's base name
    int bgImage = 0;   // background picture, index into the background sheet
    int music = 0;     // index into musicHandles; -1 starts no music
    int width = 0;     // map size in cells, 1..256
    int height = 0;
};

inline constexpr int kStageSlots = 30;
inline constexpr int kStageTitle = 0;
inline constexpr int kStageMain = 1;
inline constexpr int kStageCong = 2;

extern StageInfo stageTable[kStageSlots];
extern int stageNo;

void InitStageTable();
const StageInfo& CurrentStage();
