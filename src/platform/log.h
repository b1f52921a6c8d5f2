// The on-screen message log: drawn over every frame at the flip, and copied to standard error.
#pragma once

int printfDx(const char* format, ...) __attribute__((format(printf, 1, 2)));
int clsDx();  // empties the log

// A line for whoever reads the game's standard error (a terminal, a desktop's journal), not
// drawn over the frame: "pokotan: " and the text. SDL's own messages go the same way.
void LogToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace platform {
void SendSdlLogToConsole();
}  // namespace platform
