#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/backend.h"
#include "platform/log.h"

namespace {

// A web page keeps its files in memory; the page copies each file written into the browser's
// storage (see web/pre.js), so that records and keys outlive the page.
void KeepInBrowserStorage([[maybe_unused]] const char* path) {
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.pokotanKeep) Module.pokotanKeep(UTF8ToString($0));
        },
        path);
#endif
}

struct Files {
    std::map<int, std::FILE*> open;
    int nextHandle = 1;
};

Files& files() {
    static Files state;
    return state;
}

std::FILE* FileOf(int handle) {
    const auto found = files().open.find(handle);
    return found == files().open.end() ? nullptr : found->second;
}

bool SyncToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Makes the rename itself durable.
void SyncFolder(const std::filesystem::path& file) {
#ifndef _WIN32
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
#else
    (void)file;
#endif
}

// What failed, in words: the step and the system's reason.
std::string Failed(const char* step, const std::string& path, int error) {
    return std::string(step) + " " + path + ": " + std::strerror(error);
}

bool WriteTemporary(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        why = Failed("cannot make", path, errno);
        return false;
    }
    // An empty span may hold no address at all, which fwrite must not be given.
    const bool written =
        (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) &&
        SyncToDisk(file);
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) why = Failed("cannot write", path, written ? errno : writeError);
    return written && closed;
}

#ifndef _WIN32
// Read and write, made when missing; read-only when it exists in a folder that cannot be written,
// which locks as well.
int OpenLockFile(const char* path) {
    const int descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return descriptor >= 0 ? descriptor : open(path, O_RDONLY | O_CLOEXEC);
}

enum class Locking { kHeld, kBusy, kUnlockable };

Locking TakeLock(int descriptor) {
    for (;;) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return Locking::kHeld;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Locking::kBusy : Locking::kUnlockable;
    }
}
#endif

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const char* path, std::size_t limit,
                                                       bool* tooLarge) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    // In pieces, so that a small file under a large limit costs only its own size.
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 16384> piece;
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min(piece.size(), limit + 1 - bytes.size());
        const std::size_t got = std::fread(piece.data(), 1, wanted, file);
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < wanted) break;
    }
    std::fclose(file);
    if (tooLarge) *tooLarge = bytes.size() > limit;
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

bool IsFolder(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

namespace platform {

void EndFiles() {
    for (auto& [handle, file] : files().open) std::fclose(file);
    files().open.clear();
}

}  // namespace platform

int FileRead_open(const char* filePath, int) {
    std::FILE* file = std::fopen(filePath, "rb");
    if (!file) return 0;
    const int handle = files().nextHandle++;
    files().open[handle] = file;
    return handle;
}

int FileRead_getc(int fileHandle) {
    std::FILE* file = FileOf(fileHandle);
    if (!file) return -1;
    const int byte = std::fgetc(file);
    return byte == EOF ? -1 : byte;
}

int FileRead_close(int fileHandle) {
    std::FILE* file = FileOf(fileHandle);
    if (!file) return -1;
    std::fclose(file);
    files().open.erase(fileHandle);
    return 0;
}

// Replacing the file where its links lead keeps the links.
std::filesystem::path WrittenPath(const std::filesystem::path& path) {
    constexpr int kMostLinks = 40;  // as the system's own path lookup allows
    std::filesystem::path target = path;
    std::error_code error;
    for (int hops = 0; hops < kMostLinks && std::filesystem::is_symlink(target, error); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool WriteFileAtomically(const char* path, std::span<const std::uint8_t> bytes, std::string* why) {
    const std::string target = WrittenPath(path).string();
    if (IsFolder(target.c_str())) {
        if (why) *why = target + " is a folder, not a file";
        return false;
    }
    const std::string temporary = target + ".tmp";
    std::string failure;
    std::error_code error;
    if (WriteTemporary(temporary, bytes, failure)) {
        std::filesystem::rename(temporary, target, error);
        if (!error) {
            SyncFolder(target);
            KeepInBrowserStorage(path);
            return true;
        }
        failure = "cannot replace " + target + ": " + error.message();
    }
    std::filesystem::remove(temporary, error);
    if (why) *why = failure;
    return false;
}

bool WriteNewFile(const char* path, std::span<const std::uint8_t> bytes, std::string* why) {
    const std::string temporary = std::string(path) + ".tmp";
    std::string failure;
    if (WriteTemporary(temporary, bytes, failure)) {
#ifdef _WIN32
        const bool made =
            !std::filesystem::exists(path) && std::rename(temporary.c_str(), path) == 0;
#else
        // A link, unlike a rename, fails when the name is taken.
        const bool made = link(temporary.c_str(), path) == 0;
#endif
        if (!made) failure = Failed("cannot make", path, errno);
        std::error_code error;
        std::filesystem::remove(temporary, error);
        if (made) {
            SyncFolder(path);
            return true;
        }
    }
    if (why) *why = failure;
    return false;
}

FileLock::FileLock(const char* path) {
#ifndef _WIN32
    descriptor_ = OpenLockFile(path);
    if (descriptor_ < 0) return;
    const Locking locking = TakeLock(descriptor_);
    if (locking == Locking::kHeld) return;
    busy_ = locking == Locking::kBusy;
    close(descriptor_);
    descriptor_ = -1;
#else
    (void)path;
#endif
}

FileLock::~FileLock() {
#ifndef _WIN32
    if (descriptor_ < 0) return;
    flock(descriptor_, LOCK_UN);
    close(descriptor_);
#endif
}

#ifdef __EMSCRIPTEN__
// The page says so when the browser's storage refuses a file (full, or not allowed); the game
// goes on with the file in memory. The page tells the player in words, so this goes to the
// page's console only, not over the frame.
extern "C" EMSCRIPTEN_KEEPALIVE void pokotan_storage_failed(const char* path, const char* why) {
    std::fprintf(stderr, "%s is not kept in the browser's storage: %s\n", path, why);
}
#endif
