/*
 * Turns a text script of timed key and pad events into the input of each frame. Parse reads lines
 * of a frame number, a kind and a key (or a focus word alone), skipping blank lines and those
 * starting with '#', and files each event under its frame. next then applies a frame's down, up
 * and focus events to a held state kept between calls, and lays that frame's taps over it for that
 * frame alone.
 */
#include "sim/input_script.h"

#include <charconv>
#include <sstream>

namespace {

// The keyboard keys that scripts name directly.
constexpr std::pair<const char*, int> kScriptKeys[] = {
    {"LEFT", 203}, {"RIGHT", 205}, {"UP", 200}, {"DOWN", 208}, {"Z", 44},
    {"X", 45},     {"C", 46},      {"A", 30},   {"ESCAPE", 1},
};

// Only text that is wholly an integer within low..high passes: "12a" fails because parsing stops
// at 'a', and an empty string or an out-of-range value fails too.
std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Named keys are tried first, then key:N as a scan code 0..255 and pad:N as a pad bit 0..15;
// "key:300" or "pad:16" gives nullopt.
std::optional<InputEvent> ParseKey(InputEvent::Kind kind, const std::string& key) {
    for (const auto& [name, code] : kScriptKeys) {
        if (key == name) return InputEvent{kind, false, code};
    }
    // rfind from position 0 is a prefix test.
    if (key.rfind("key:", 0) == 0) {
        if (const auto code = Number(key.substr(4), 0, 255)) return InputEvent{kind, false, *code};
    }
    if (key.rfind("pad:", 0) == 0) {
        if (const auto bit = Number(key.substr(4), 0, 15)) return InputEvent{kind, true, *bit};
    }
    return std::nullopt;
}

std::optional<InputEvent::Kind> ParseKind(const std::string& word) {
    if (word == "down") return InputEvent::Kind::Down;
    if (word == "up") return InputEvent::Kind::Up;
    if (word == "tap") return InputEvent::Kind::Tap;
    return std::nullopt;
}

// "focus-lost" and "focus-gained" stand alone: another window takes the focus, or gives it back.
std::optional<InputEvent> ParseFocus(const std::string& word) {
    if (word == "focus-lost") return InputEvent{InputEvent::Kind::FocusLost, false, 0};
    if (word == "focus-gained") return InputEvent{InputEvent::Kind::FocusGained, false, 0};
    return std::nullopt;
}

std::optional<InputEvent> ParseEvent(const std::string& kindText, std::istringstream& words) {
    // A focus word takes no key, so no further word is read for it and any word after it later
    // counts as an extra and fails the line.
    if (const auto focus = ParseFocus(kindText)) return focus;
    std::string keyText;
    words >> keyText;
    const auto kind = ParseKind(kindText);
    // An unknown kind fails the line even though its key word has already been read.
    return kind ? ParseKey(*kind, keyText) : std::nullopt;
}

void Set(InputFrame& state, const InputEvent& event, bool down) {
    if (event.pad) {
        // The pad bit is at most 15, so the shift stays within an int.
        state.pad = down ? state.pad | (1 << event.code) : state.pad & ~(1 << event.code);
    } else {
        // ParseKey keeps key codes within 0..255, the size of keys.
        state.keys[static_cast<std::size_t>(event.code)] = down ? 1 : 0;
    }
}

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string frameText, kindText, extra;
        // Only a first word starting with '#' makes a comment; a '#' later in a line is read as a
        // key or an extra word and fails the line.
        if (!(words >> frameText) || frameText[0] == '#') continue;
        words >> kindText;
        // Frames run from 1 to 2^30.
        const auto frame = Number(frameText, 1, 1 << 30);
        const auto event = ParseEvent(kindText, words);
        // Any word left after the event makes the line an error, and parsing stops at the first
        // bad line.
        if (!frame || !event || (words >> extra)) {
            error = "line " + std::to_string(number) +
                    ": expected 'FRAME down|up|tap KEY' or 'FRAME focus-lost|focus-gained', got '" +
                    line + "'";
            return std::nullopt;
        }
        // Lines for the same frame may be scattered through the text; they are appended in file
        // order.
        script.events_[*frame].push_back(*event);
    }
    return script;
}

// Events are found by exact frame number, so a frame that is never asked for never has its downs,
// ups or focus changes applied.
InputFrame InputScript::next(int frame) {
    InputFrame taps;
    if (const auto found = events_.find(frame); found != events_.end()) {
        for (const InputEvent& event : found->second) {
            switch (event.kind) {
                // A tap goes into a state that lives only for this call, so the key is down in
                // this frame alone.
                case InputEvent::Kind::Tap: Set(taps, event, true); break;
                case InputEvent::Kind::Down: Set(held_, event, true); break;
                case InputEvent::Kind::Up: Set(held_, event, false); break;
                case InputEvent::Kind::FocusLost: held_.focused = false; break;
                case InputEvent::Kind::FocusGained: held_.focused = true; break;
            }
        }
    }
    // Taps are ORed over the held state: a tapped key that is also released in the same frame
    // still reads down in that frame.
    InputFrame state = held_;
    for (std::size_t i = 0; i < state.keys.size(); ++i) state.keys[i] |= taps.keys[i];
    state.pad |= taps.pad;
    return state;
}
