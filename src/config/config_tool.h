// pokotan-config: shows and changes the button map that the game reads from configsave.dat,
// and the player's settings beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/button_map.h"

// The players' names of the eight buttons ("jump", "decide", ...) and the raw ones ("up",
// "z", ...), any case.
std::optional<Button> ButtonFromName(const std::string& name);
const char* ButtonName(Button button);

// A pad slot by number (0..15) or by name: the directions "down", "left", "right", "up" and
// the pad buttons ("A", "START", "LEFTSHOULDER", ...), any case.
std::optional<int> PadSlotFromName(const std::string& name);

struct ConfigOutcome {
    int exitCode = 0;  // 0 done, 1 the file could not be written, 2 a wrong command
    std::string out;
    std::string errors;
};

// A command the tool does not take: exit code 2 and the problem, with where to find the commands.
ConfigOutcome WrongCommand(const std::string& problem);

// Runs one command line (without the program name) on the file given by --file, or on
// configsave.dat in the current folder.
ConfigOutcome RunConfigTool(const std::vector<std::string>& arguments);
