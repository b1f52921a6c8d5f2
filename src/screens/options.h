// The options screen, opened from the title with the pause button: the volumes, the mute, the
// ghost, the buttons, the window, the language and the assists. Up and down choose a row, left
// and right (or decide) change it, back leaves; every change is kept at once in settings.txt or
// configsave.dat, the files pokotan-config writes.
#pragma once

#include <cstdint>
#include <string>

#include "common/texts.h"
#include "world/obj.h"

class C_options : public C_chara {
  public:
    enum class Page { kMain, kControls, kAssists };

    C_options();
    ~C_options() override;
    void update() override;
    void draw() override;

    Page page = Page::kMain;
    int cursor = 0;
    int waitingFor = -1;           // the button whose new key or pad button is awaited, or -1
    TextId note = TextId::kCount;  // a word about the last key given, or none
    std::string noteWord;          // the other button's name in that word

  private:
    void moveCursor();
    void act(int step);
    void openPage(bool decided, Page next);
    void leavePage();
    void waitFor(int button);
    void waitForKey();
    void refuse(TextId why);
    void give(int button, int key, int slot);
    void drawRows() const;
    void drawFooter() const;

    std::uint16_t slotsBefore_ = 0;  // the pad's slots held the frame before
};
