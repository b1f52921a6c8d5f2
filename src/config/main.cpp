// pokotan-config: the command line around RunConfigTool.
#include <cstdio>
#include <string>
#include <vector>

#include "common/settings_folder.h"
#include "config/config_tool.h"

// Prints the settings folder's messages to standard error first, then writes the outcome's two
// texts to their streams and returns its exit code.
int main(int argc, char** argv) {
    for (const std::string& line : OpenSettingsFolder())
        std::fprintf(stderr, "pokotan-config: %s\n", line.c_str());
    const ConfigOutcome outcome = RunConfigTool(std::vector<std::string>(argv + 1, argv + argc));
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.errors.c_str(), stderr);
    return outcome.exitCode;
}
