// One JSON line per frame: the shared state, every object of the list, and the sounds started
// and texts logged in that frame.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

class FrameTrace {
  public:
    // Call after the assets are loaded: names every picture cell and sound by its handle.
    void nameHandles();
    void soundStarted(int handle);
    void logged(const std::string& text);

    // Writes the frame's line and forgets its sounds and texts.
    void write(std::FILE* out, int frame);

  private:
    std::string objects() const;

    std::unordered_map<int, std::string> pictureNames_;
    std::unordered_map<int, std::string> soundNames_;
    std::vector<std::string> sounds_;
    std::vector<std::string> texts_;
};
