// The on-screen message log: its lines are drawn over every frame at the flip, and copied to
// standard error.
#pragma once

#include <deque>
#include <string>

int printfDx(const char* format, ...) __attribute__((format(printf, 1, 2)));
int clsDx();  // empties the log

// A line for whoever reads the game's standard error (a terminal, a desktop's journal), not
// drawn over the frame: "pokotan: " and the text. SDL's own messages go the same way, and so
// do those of the Wayland library SDL uses ("pokotan: wayland: ...").
void LogToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace platform {
void SendSdlLogToConsole();
// The log's lines as the frame shows them, oldest first, each wrapped to the frame's width; the
// last one is still open for more text.
const std::deque<std::string>& LogLines();
}  // namespace platform
