// The title menu: press to start, the main menu, the course selection and the high scores.
#pragma once

#include "world/obj.h"

class C_title : public C_chara {
  public:
    static constexpr int kPressStart = 0;
    static constexpr int kMainMenu = 1;
    static constexpr int kCourseSelect = 2;
    static constexpr int kHighScores = 3;
    static constexpr int kLeaving = 99;  // a fade-out is running

    C_title();
    void update() override;
    void draw() override;

    int menuCursor = 0;

  private:
    bool openOptions();
    bool updatePressStart();
    bool updateMainMenu();
    void updateCourseSelect();
    void updateHighScores();
    void leaveTo(int stage);
    int mainMenuFirstCell() const;
    int mainMenuItems() const;
};
