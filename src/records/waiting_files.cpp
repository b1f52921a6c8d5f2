#include "records/waiting_files.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWaitingMark = ".waiting.";
constexpr std::string_view kTemporaryEnd = ".tmp";

long ThisProcess() {
#ifndef _WIN32
    return static_cast<long>(getpid());
#else
    return 0;
#endif
}

// The process that wrote a waiting file has ended: its temporary will never be renamed.
bool ProcessEnded(long process) {
#ifndef _WIN32
    return process > 0 && kill(static_cast<pid_t>(process), 0) == -1 && errno == ESRCH;
#else
    (void)process;
    return false;
#endif
}

// The process, the moment and a count within the process: two saves never share a name, nor
// does a process that reuses the number of one that ended and left its file.
std::string WaitingName(const fs::path& real) {
    static long count = 0;
    const auto moment = std::chrono::system_clock::now().time_since_epoch();
    return real.string() + kWaitingMark + std::to_string(ThisProcess()) + "." +
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(moment).count()) +
           "." + std::to_string(++count);
}

// A save writes its temporary as a plain file: anything else of that name (a folder, a link) is
// the player's, and stays.
void RemoveTemporary(const fs::path& path) {
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(path, error))) fs::remove(path, error);
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The names in the folder of `file`'s real path that start as its waiting files do.
template <typename Visit>
void VisitWaiting(const char* file, Visit visit) {
    const fs::path real = WrittenPath(file);
    const std::string start = real.filename().string() + kWaitingMark;
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.compare(0, start.size(), start) != 0) continue;
        visit(real.has_parent_path() ? folder / name : fs::path(name),
              std::string_view(name).substr(start.size()));
    }
}

}  // namespace

bool KeepWaiting(const char* file, std::span<const std::uint8_t> bytes, const char* what,
                 std::string* why) {
    const std::string name = WaitingName(WrittenPath(file));
    std::string failure;
    if (!WriteFileAtomically(name.c_str(), bytes, &failure)) {
        if (why) *why = "another copy of the game is saving, and " + failure;
        return false;
    }
    LogToConsole(
        "another copy of the game is saving, so %s went to %s instead; the next copy of the "
        "game to save or start merges that file into %s",
        what, name.c_str(), file);
    return true;
}

std::vector<std::string> WaitingFiles(const char* file) {
    std::vector<std::string> found;
    VisitWaiting(file, [&found](const fs::path& path, std::string_view rest) {
        if (!EndsWith(rest, kTemporaryEnd)) found.push_back(path.string());
    });
    return found;
}

bool AnyWaiting(const char* file) {
    bool any = false;
    VisitWaiting(file, [&any](const fs::path&, std::string_view) { any = true; });
    return any;
}

void RemoveLeftTemporaries(const char* file) {
    RemoveTemporary(WrittenPath(file).string() + std::string(kTemporaryEnd));
    VisitWaiting(file, [](const fs::path& path, std::string_view rest) {
        long process = 0;
        const auto [end, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
        if (EndsWith(rest, kTemporaryEnd) && failed == std::errc() && ProcessEnded(process))
            RemoveTemporary(path);
    });
}

void RemoveWaitingFile(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}
