#include "stage/stage_table.h"

#include "common/sheet_cells.h"

StageInfo stageTable[kStageSlots];
int stageNo = kStageTitle;

// Each stage is one 512 x 384 screen of 16 x 12 cells.
void InitStageTable() {
    stageTable[kStageTitle] = {"title", bg_cell::kTitle, -1, 16, 12};
    stageTable[kStageMain] = {"main", bg_cell::kRun, 0, 16, 12};
    stageTable[kStageCong] = {"cong", bg_cell::kClosing, -1, 16, 12};
}

const StageInfo& CurrentStage() { return stageTable[stageNo]; }
