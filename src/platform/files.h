// Byte-wise reading of the game's data files, and the safe replacement of a written file.
#pragma once

#include <cstdint>
#include <span>

// Returns a handle, or 0 when the file cannot be opened. Paths are UTF-8.
int FileRead_open(const char* filePath, int async = 0);
int FileRead_getc(int fileHandle);  // the next byte 0..255, or -1 at the end or on an error
int FileRead_close(int fileHandle);

// Replaces the file with these bytes in one step: they go to a temporary file in the same
// folder, which is flushed to the disk and renamed over the file. On any failure the old file
// is left as it was and false is returned.
bool WriteFileAtomically(const char* path, std::span<const std::uint8_t> bytes);
