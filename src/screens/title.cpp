#include "screens/title.h"

#include <memory>
#include <string>

#include "common/handles.h"
#include "common/input.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/sheet_cells.h"
#include "common/text_draw.h"
#include "common/texts.h"
#include "records/records.h"
#include "screens/hiscore.h"
#include "screens/options.h"
#include "stage/fades.h"
#include "stage/stage_table.h"
#include "world/draw_order.h"
#include "world/objlist.h"

namespace {

constexpr double kMenuY = 288;
constexpr int kKeysY = 360;  // the keys' line, under the menu
constexpr int kOptionsHintX = 504;
constexpr int kOptionsHintY = 6;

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

// Each screen shows the cursor as it was before this frame's move. The options screen, over the
// menu, takes the buttons while it is open.
void C_title::update() {
    if (openOptions()) return;
    if (phase == kPressStart && updatePressStart()) return;
    if (phase == kMainMenu && updateMainMenu()) return;
    if (phase == kCourseSelect) updateCourseSelect();
    if (phase == kHighScores) updateHighScores();
}

// The pause button opens the options screen from the press-to-start screen and the menus; the
// menu itself stays as it was.
bool C_title::openOptions() {
    if (FindObject("options")) return true;
    const bool onMenu = phase == kPressStart || phase == kMainMenu || phase == kCourseSelect;
    if (!onMenu || !ButtonPressed(BUTTON_C)) return false;
    PushObject(std::make_unique<C_options>());
    return true;
}

// Over the menu: the run's keys as the player's own map has them, and how to open the options.
void C_title::draw() {
    C_chara::draw();
    if (phase == kHighScores || phase == kLeaving) return;
    const std::string keys =
        Tr(TextId::kTitleKeys, {KeyLabel(buttonKey[BUTTON_UP]), KeyLabel(buttonKey[BUTTON_DOWN]),
                                KeyLabel(buttonKey[BUTTON_C])});
    DrawGameText(kScreenWidth / 2, kKeysY, keys, TextAlign::kCentre);
    DrawGameText(kOptionsHintX, kOptionsHintY,
                 Tr(TextId::kTitleOptions, {KeyLabel(buttonKey[BUTTON_C])}), TextAlign::kRight);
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
