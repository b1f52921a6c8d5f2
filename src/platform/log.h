// The on-screen message log: drawn over every frame at the flip, and copied to standard error.
#pragma once

int printfDx(const char* format, ...) __attribute__((format(printf, 1, 2)));
int clsDx();  // empties the log
