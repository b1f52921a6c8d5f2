#include "stage/stage_table.h"

StageInfo stageTable[kStageSlots];
int stageNo = kStageTitle;

// Each stage is one 512 x 384 screen of 16 x 12 cells.
void InitStageTable() {
    stageTable[kStageTitle] = {"title", 0, -1, 16, 12};
    stageTable[kStageMain] = {"main", 1, 0, 16, 12};
    stageTable[kStageCong] = {"cong", 2, -1, 16, 12};
}

const StageInfo& CurrentStage() { return stageTable[stageNo]; }
