#include "support/sim_run.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Folders made for runs are removed when the test program ends.
struct Folders {
    std::vector<fs::path> made;
    ~Folders() {
        std::error_code ignored;
        for (const fs::path& folder : made) fs::remove_all(folder, ignored);
    }
};
Folders folders;

}  // namespace

fs::path MakeGameFolder(const std::map<std::string, std::string>& mapFiles) {
    char pattern[] = "/tmp/pokotan-sim-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    folders.made.push_back(folder);
    const fs::path data = POKOTAN_DATA_DIR;
    fs::create_directory_symlink(data / "gazo", folder / "gazo");
    fs::create_directory_symlink(data / "oto", folder / "oto");
    if (mapFiles.empty()) {
        fs::create_directory_symlink(data / "csv", folder / "csv");
    } else {
        fs::create_directory(folder / "csv");
        for (const auto& entry : fs::directory_iterator(data / "csv")) {
            fs::copy_file(entry.path(), folder / "csv" / entry.path().filename());
        }
        for (const auto& [name, text] : mapFiles) {
            WriteAll(folder / "csv" / (name + ".csv"), text);
        }
    }
    return folder;
}

SimRun RunSim(const SimRequest& request) {
    SimRun run;
    run.folder = request.folder.empty() ? MakeGameFolder(request.mapFiles) : request.folder;
    for (const auto& [path, bytes] : request.files) WriteAll(run.folder / path, bytes);
    WriteAll(run.folder / "input.txt", request.input);
    std::string command =
        "cd " + Quote(run.folder) + " && " + Quote(POKOTAN_SIM) + " --trace trace.jsonl";
    if (request.replay.empty()) {
        command += " --frames " + std::to_string(request.frames) + " --seed " +
                   std::to_string(request.seed) + " --input input.txt";
    } else {
        command += " --replay " + Quote(request.replay);
    }
    if (!request.draw) command += " --no-draw";
    for (const std::string& argument : request.extraArguments) command += " " + Quote(argument);
    command += " 2> errors.txt";
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadAll(run.folder / "errors.txt");
    std::ifstream trace(run.folder / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) run.frames.push_back(Json::Parse(line));
    return run;
}

const Json* SimRun::object(int n, const std::string& name) const {
    for (const Json& o : frame(n)["objects"].array()) {
        if (o["name"].string() == name) return &o;
    }
    return nullptr;
}

int SimRun::count(int n, const std::string& name) const {
    int count = 0;
    for (const Json& o : frame(n)["objects"].array()) count += o["name"].string() == name;
    return count;
}

int SimRun::firstFrame(const std::string& key, int value, int from) const {
    for (std::size_t i = static_cast<std::size_t>(from - 1); i < frames.size(); ++i) {
        if (frames[i][key].integer() == value) return static_cast<int>(i + 1);
    }
    return 0;
}

std::vector<std::pair<int, std::string>> SimRun::sounds() const {
    std::vector<std::pair<int, std::string>> all;
    for (const Json& f : frames) {
        for (const Json& s : f["sounds"].array())
            all.emplace_back(f["frame"].integer(), s.string());
    }
    return all;
}

std::string SimRun::file(const std::string& name) const { return ReadAll(folder / name); }
