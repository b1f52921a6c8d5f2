// Where the player's settings (settings.txt) and button map (configsave.dat) are kept. From the
// source tree the game keeps them beside its records, in the folder it runs in. Installed, the
// launcher names the player's settings folder, $XDG_CONFIG_HOME/pokotan, in POKOTAN_SETTINGS_DIR,
// and starts the game in the folder of the records and replays, $XDG_DATA_HOME/pokotan, where
// earlier installs kept the settings too: they are moved over at the first start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* kSettingsFolderVariable = "POKOTAN_SETTINGS_DIR";
inline constexpr const char* kButtonMapFile = "configsave.dat";

// The file `name` of the settings folder: just the name while that is the folder the game runs
// in, or for a file that could not be moved there.
std::string SettingsFilePath(const char* name);

// Makes `path` the settings folder; an empty one is the folder the game runs in.
void UseSettingsFolder(const std::filesystem::path& path);

// Takes the settings folder from POKOTAN_SETTINGS_DIR (unset, empty or not an absolute path: the
// folder the game runs in), makes it when it is missing, and moves into it the settings.txt and
// configsave.dat that an earlier install kept in the folder the game runs in. What the player is
// to be told comes back, a line each.
std::vector<std::string> OpenSettingsFolder();

// Moves each of settings.txt and configsave.dat from `from` into the settings folder, losing
// nothing: the bytes are copied to a new file there, which takes the name in one step, before the
// old file goes. A file there already is the one kept: an old file with other bytes stays where
// it is and is named (one with the same bytes, left by a move cut short, goes). A file that
// cannot be moved stays in use where it is. Returns what to tell the player, a line each.
std::vector<std::string> MoveEarlierSettings(const std::filesystem::path& from);
