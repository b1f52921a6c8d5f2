#include "common/settings_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/settings.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;                        // empty: the folder the game runs in
    std::vector<std::string> leftBehind;  // files that stay in the folder the game runs in
};

Folder& folder() {
    static Folder state;
    return state;
}

std::optional<std::vector<std::uint8_t>> WholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The old file has been copied, or the new one has its bytes already: the old one goes.
std::string RemoveOld(const fs::path& old, const fs::path& now, bool copied) {
    std::error_code error;
    if (fs::remove(old, error) || !error) {
        return copied ? "moved " + old.string() + " to " + now.string() +
                            ", where the game keeps its settings now"
                      : "";
    }
    return old.string() + " is copied to " + now.string() + ", which the game uses, but cannot " +
           "be removed (" + error.message() + ")";
}

// One file's move; what to say about it, or nothing.
std::string MoveOne(const fs::path& from, const char* name) {
    const fs::path old = from / name;
    const fs::path now = folder().path / name;
    std::error_code error;
    if (!fs::is_regular_file(old, error)) return "";
    const auto bytes = WholeFile(old);
    std::string why = "cannot read it";
    if (bytes && !fs::exists(fs::symlink_status(now, error))) {
        if (WriteNewFile(now.c_str(), *bytes, &why)) return RemoveOld(old, now, true);
    }
    if (bytes && fs::exists(fs::symlink_status(now, error))) {
        if (WholeFile(now) == bytes) return RemoveOld(old, now, false);
        return old.string() + " of an earlier install is left as it was: the game uses " +
               now.string() + ", which was there already";
    }
    folder().leftBehind.push_back(name);
    return "cannot move " + old.string() + " to " + now.string() + " (" + why +
           "); the game uses it where it is";
}

}  // namespace

std::string SettingsFilePath(const char* name) {
    const Folder& f = folder();
    if (f.path.empty() || std::count(f.leftBehind.begin(), f.leftBehind.end(), name) > 0)
        return name;
    return (f.path / name).string();
}

void UseSettingsFolder(const fs::path& path) { folder() = {path, {}}; }

std::vector<std::string> MoveEarlierSettings(const fs::path& from) {
    std::vector<std::string> said;
    for (const char* name : {kSettingsFile, kButtonMapFile}) {
        if (std::string line = MoveOne(from, name); !line.empty()) said.push_back(line);
    }
    return said;
}

std::vector<std::string> OpenSettingsFolder() {
    const char* named = std::getenv(kSettingsFolderVariable);
    const fs::path path = named ? named : "";
    UseSettingsFolder(path.is_absolute() ? path : fs::path());
    if (!path.is_absolute()) return {};
    std::error_code error;
    fs::create_directories(path, error);
    if (!fs::is_directory(path)) {
        UseSettingsFolder({});
        return {"cannot make the settings folder " + path.string() + " (" +
                (error ? error.message() : "a file is in its place") +
                "); the settings stay in the folder the game runs in"};
    }
    const fs::path here = fs::current_path(error);
    if (error || fs::equivalent(here, path, error)) return {};
    return MoveEarlierSettings(here);
}
