// A course run in full swing, played headless: the player, the rival, the spawner with a few
// things on the screen, the time display, the tile map and both backgrounds. Each restart
// replays the run from its stage start with the same random seed and no buttons, so every
// pass shows the same frames.
#pragma once

class BusyScene {
  public:
    // Frames after the stage start up to the first busy frame: the countdown, and the first
    // things coming in from the right.
    static constexpr int kWarmUpFrames = 308;
    // Busy frames in one pass: two or three things on the screen in each, and the rival
    // still behind.
    static constexpr int kBusyFrames = 290;

    // Starts the run again and plays it, without pixels, up to its first busy frame. The
    // platform must be up in headless mode with the assets loaded.
    void restart();
    bool usedUp() const { return played_ >= kBusyFrames; }

    // One whole frame of the frame loop: messages, clear, input, the three passes, the flip.
    void frame();
    // The same frame's work in two parts: the update pass alone, then the draw and removal
    // passes.
    void updatePass();
    void drawAndRemovalPasses();

  private:
    int played_ = kBusyFrames;
};
