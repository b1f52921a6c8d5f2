// Runs pokotan-sim in a temporary game folder and reads its trace.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/json.h"

struct SimRequest {
    int frames = 600;
    unsigned seed = 1;
    std::string input;                            // the input script's text
    std::map<std::string, std::string> files;     // extra files: path in the folder -> bytes
    std::map<std::string, std::string> mapFiles;  // csv/<name>.csv replacing the shipped map
    std::vector<std::string> extraArguments;
    bool draw = false;  // the pixels cost most of a run; the trace is the same without them
    std::filesystem::path folder;  // run here (kept between runs) instead of a new folder
    // A replay file in the folder to play (--replay) instead of the frames, seed and input above.
    std::string replay;
};

class SimRun {
  public:
    int exitCode = -1;
    std::string errors;  // standard error
    std::vector<Json> frames;
    std::filesystem::path folder;

    const Json& frame(int n) const { return frames.at(static_cast<std::size_t>(n - 1)); }
    // The first object of that name in frame n, or nullptr.
    const Json* object(int n, const std::string& name) const;
    int count(int n, const std::string& name) const;
    // The first frame (from `from`) whose value of `key` is `value`; 0 if none.
    int firstFrame(const std::string& key, int value, int from = 1) const;
    // Every sound started in the run, with its frame.
    std::vector<std::pair<int, std::string>> sounds() const;
    std::string file(const std::string& name) const;  // a file of the folder after the run
};

// A folder that links the game's data (and the given map replacements).
std::filesystem::path MakeGameFolder(const std::map<std::string, std::string>& mapFiles = {});
SimRun RunSim(const SimRequest& request);
