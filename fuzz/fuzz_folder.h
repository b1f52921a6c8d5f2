// The game as the fuzz targets run it: headless, without drawing the pixels, in a temporary
// game folder that holds the real pictures and sounds, so that the game's own readers find each
// planted file under the name they always use.
#pragma once

#include <cstddef>
#include <cstdint>

// Once per fuzzing process: makes the folder, enters it, starts the headless platform and loads
// the assets as the game's start-up does.
void EnterFuzzFolder();

// Replaces the file at `path` (relative to the game folder) with exactly these bytes.
void PlantFile(const char* path, const std::uint8_t* data, std::size_t size);

// Ends an input: empties the object list and the on-screen log, so that memory is given back
// within the input and a leak check after it sees only what the game lost.
void FinishInput();

// Stops the fuzzer with a crash report: the game broke a promise about a file it read.
[[noreturn]] void Broken(const char* what);
