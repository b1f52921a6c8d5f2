// pokotan-config's commands for the player's settings: the music's and the effects' volumes,
// the mute and the ghost, in settings.txt beside the button map's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/config_tool.h"

// The outcome of `words` when they are a settings command ("settings", "volume", "mute",
// "ghost"), on the settings file at `path`; nothing when they are another command.
std::optional<ConfigOutcome> RunSettingsCommand(const std::string& path,
                                                const std::vector<std::string>& words);
