// The events that stage a run: countdown, game over, menus, goal, banner, closing screen;
// and the falling body of a lost last life.
#pragma once

#include "world/obj.h"

class C_hefect : public C_chara {
  public:
    static constexpr int kCountdown = 1;
    static constexpr int kGameOver = 2;
    static constexpr int kRetryMenu = 3;
    static constexpr int kPauseMenu = 4;
    static constexpr int kGoal = 5;
    static constexpr int kClearBanner = 6;
    static constexpr int kClosing = 7;
    static constexpr double kGoalY = 280;  // the goal comes in from the right at this height

    C_hefect(double atX, double atY, int kind);
    void update() override;
    void draw() override;

    int effectKind;
    int effectCount = 0;     // frames (countdown, goal, closing) or the menu cursor
    int effectDone = 0;      // the menu or screen has acted on its decide button
    bool newRecord = false;  // drawing only: the banner of a goal that beat the best time

  private:
    void countdown();
    void retryMenu();
    void pauseMenu();
    void goal();
    void celebrateGoal();
    void closing();
    void drawPauseMenu();
    void drawCountdownKeys() const;
    void drawNewRecord() const;
};

class C_pdie : public C_chara {
  public:
    // The body of the player at (atX, atY), hit at (hitX, hitY) by the thing that cost the last
    // life.
    C_pdie(double atX, double atY, double hitX, double hitY);
    void update() override;
    void draw() override;

  private:
    double hitX_;
    double hitY_;
    int shownFrames_ = 0;  // drawing only: frames drawn since the hit
};
