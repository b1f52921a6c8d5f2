// What the game program does before its window opens: its few arguments, and a look for the
// game's data in the folder it was started in.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>

// --help and --version print and end the program (0); anything else, or a second argument, is
// refused (2). No value: no arguments, start the game.
std::optional<int> HandleArguments(std::span<const char* const> arguments, std::ostream& out,
                                   std::ostream& err);

// Whether the folder holds the game's data: gazo/, oto/ and csv/ (a folder with some files
// missing in them still starts, and says on its log what it could not load). When any of the
// three is not there it names them, says where it looked and how to start the game.
bool FindGameData(const std::filesystem::path& folder, std::ostream& err);
