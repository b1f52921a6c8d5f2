// What the game program does before its window opens: its few arguments, and a look for the
// game's data in the folder it was started in.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

// What the arguments ask for: to end at once with an exit code, or to start the game, watching
// a replay when one is named.
struct Launch {
    std::optional<int> exitCode;
    std::string replayFile;
};

// --help and --version print and end the program (0); --replay FILE starts the game watching
// FILE; anything else, or more, is refused (2).
Launch HandleArguments(std::span<const char* const> arguments, std::ostream& out,
                       std::ostream& err);

// Whether the folder holds the game's data: gazo/, oto/ and csv/ (a folder with some files
// missing in them still starts, and says on its log what it could not load). When any of the
// three is not there it names them, says where it looked and how to start the game.
bool FindGameData(const std::filesystem::path& folder, std::ostream& err);
