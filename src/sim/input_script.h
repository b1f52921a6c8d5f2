// Scripted buttons for a replay: which keys and pad bits are down in each frame, and whether
// the window has the focus.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct InputEvent {
    enum class Kind { Down, Up, Tap, FocusLost, FocusGained } kind;
    bool pad;  // a joypad bit rather than a key
    int code;  // scan code 0..255, or pad bit 0..15
};

struct InputFrame {
    std::array<std::uint8_t, 256> keys{};
    int pad = 0;
    bool focused = true;  // the window has the keyboard focus
};

class InputScript {
  public:
    // Parses the script's text; on an error, `error` tells the line and what is wrong.
    static std::optional<InputScript> Parse(const std::string& text, std::string& error);

    // The state of frame `frame` (from 1). Frames must be asked for in increasing order.
    InputFrame next(int frame);

  private:
    std::map<int, std::vector<InputEvent>> events_;  // by frame, in file order
    InputFrame held_;
};
