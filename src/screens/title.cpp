#include "screens/title.h"

#include <memory>

#include "common/handles.h"
#include "common/input.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "records/records.h"
#include "screens/hiscore.h"
#include "stage/fades.h"
#include "stage/stage_table.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr double kMenuY = 288;

enum MainMenuItem { kItemCourses, kItemEndless, kItemHighScores, kItemClosing };

// Moves the cursor: down first, then up, each within 0..items-1.
void MoveCursorDownUp(int& cursor, int items) {
    if (ButtonPressed(BUTTON_DOWN) && cursor < items - 1) ++cursor;
    if (ButtonPressed(BUTTON_UP) && cursor > 0) --cursor;
}

}  // namespace

C_title::C_title() {
    x = kScreenCentreX;
    y = kMenuY;
    drawOrder = kDrawMenus;
    name = "title";
    menuCursor = 0;
    ReadSaveFile();
}

// Each screen shows the cursor as it was before this frame's move.
void C_title::update() {
    if (phase == kPressStart && updatePressStart()) return;
    if (phase == kMainMenu && updateMainMenu()) return;
    if (phase == kCourseSelect) updateCourseSelect();
    if (phase == kHighScores) updateHighScores();
}

bool C_title::updatePressStart() {
    graph = smallHandles[small_cell::kPrompt];
    if (!ButtonPressed(BUTTON_Z)) return false;
    phase = kMainMenu;
    return true;
}

// With the closing screen unlocked the main menu has a fourth item.
int C_title::mainMenuFirstCell() const {
    return congUnlocked == 0 ? menu_cell::kMainMenu : menu_cell::kMainMenuWithClosing;
}
int C_title::mainMenuItems() const { return congUnlocked == 0 ? 3 : 4; }

bool C_title::updateMainMenu() {
    graph = menuHandles[mainMenuFirstCell() + menuCursor];
    MoveCursorDownUp(menuCursor, mainMenuItems());
    if (!ButtonPressed(BUTTON_Z)) return false;
    switch (menuCursor) {
        case kItemCourses:
            menuCursor = 0;
            phase = kCourseSelect;
            return true;
        case kItemEndless:
            gameMode = kModeEndless;
            leaveTo(kStageMain);
            return false;
        case kItemHighScores:
            phase = kHighScores;
            hiscoreOpen = 1;
            PushObject(std::make_unique<C_hiscore>());
            return true;
        case kItemClosing: leaveTo(kStageCong); return false;
        default: return false;
    }
}

void C_title::updateCourseSelect() {
    graph = menuHandles[menu_cell::kCourseSelect + menuCursor];
    MoveCursorDownUp(menuCursor, kCourseCount);
    if (ButtonPressed(BUTTON_X)) {
        phase = kMainMenu;
        menuCursor = 0;
    }
    if (ButtonPressed(BUTTON_Z)) {
        gameMode = menuCursor;
        leaveTo(kStageMain);
    }
}

void C_title::updateHighScores() {
    y = kScreenCentreY;
    graph = bigHandles[big_cell::kHighScores];
    if (!ButtonPressed(BUTTON_X)) return;
    phase = kMainMenu;
    menuCursor = 0;
    graph = menuHandles[mainMenuFirstCell()];
    hiscoreOpen = 0;
    y = kMenuY;
}

void C_title::leaveTo(int stage) {
    PushObject(std::make_unique<C_feedout>(stage));
    phase = kLeaving;
}
