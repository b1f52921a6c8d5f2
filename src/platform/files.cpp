#include "platform/files.h"

#include <cstdio>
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

#include <cerrno>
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

bool WriteTemporary(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && SyncToDisk(file);
    return std::fclose(file) == 0 && written;
}

#ifndef _WIN32
// Read and write, made when missing; read-only when it exists in a folder that cannot be written,
// which locks as well.
int OpenLockFile(const char* path) {
    const int descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return descriptor >= 0 ? descriptor : open(path, O_RDONLY | O_CLOEXEC);
}

bool WaitForLock(int descriptor) {
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}
#endif

}  // namespace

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

bool WriteFileAtomically(const char* path, std::span<const std::uint8_t> bytes) {
    const std::string temporary = std::string(path) + ".tmp";
    std::error_code error;
    if (!WriteTemporary(temporary, bytes)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    SyncFolder(path);
    KeepInBrowserStorage(path);
    return true;
}

FileLock::FileLock(const char* path) {
#ifndef _WIN32
    descriptor = OpenLockFile(path);
    if (descriptor >= 0 && !WaitForLock(descriptor)) {
        close(descriptor);
        descriptor = -1;
    }
#else
    (void)path;
#endif
}

FileLock::~FileLock() {
#ifndef _WIN32
    if (descriptor < 0) return;
    flock(descriptor, LOCK_UN);
    close(descriptor);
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
