/*
 * Reads the arguments after the program's name, which may end it at once with their exit code,
 * then needs the game data found from the current folder before GameMain runs.
 */
#include <filesystem>
#include <iostream>
#include <span>

#include "shell/command_line.h"
#include "shell/frame_loop.h"

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    const Launch launch = HandleArguments(arguments, std::cout, std::cerr);
    if (launch.exitCode) return *launch.exitCode;
    std::error_code error;
    // The error_code overload keeps current_path from throwing; the program exits with 1 when
    // FindGameData returns false.
    if (!FindGameData(std::filesystem::current_path(error), std::cerr)) return 1;
    return GameMain(launch.replayFile);
}
