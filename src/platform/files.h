// Byte-wise reading of the game's data files, and the safe replacement of a written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Returns a handle, or 0 when the file cannot be opened. Paths are UTF-8.
int FileRead_open(const char* filePath, int async = 0);
int FileRead_getc(int fileHandle);  // the next byte 0..255, or -1 at the end or on an error
int FileRead_close(int fileHandle);

// The bytes of a small file a player may have damaged: up to `limit` of them (the rest is left
// unread; `tooLarge` says so when given). No value when it cannot be opened; a folder or an
// unreadable file reads as no bytes, never as an error that stops the game.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const char* path, std::size_t limit,
                                                       bool* tooLarge = nullptr);

// Whether there is a folder (or a link to one) at `path`, where the game wants a file: the
// messages about a file that cannot be used say so.
bool IsFolder(const char* path);

// Replaces the file with these bytes in one step: they go to a temporary file in the same
// folder, which is flushed to the disk and renamed over the file. A file that is a symbolic link
// (a player's records kept elsewhere) is written where the link leads, and the link stays. On any
// failure the old file is left as it was, false is returned and `why` (when given) says what
// failed, in words (a folder in the file's place: that it is a folder).
bool WriteFileAtomically(const char* path, std::span<const std::uint8_t> bytes,
                         std::string* why = nullptr);

// Where a write of the file lands: the file itself, or where its symbolic links lead (each link
// relative to its own folder).
std::filesystem::path WrittenPath(const std::filesystem::path& path);

// Makes a new file at `path` with these bytes in one step, never over one that is there: the
// bytes go to a temporary file beside it, flushed to the disk, which then takes the name only if
// no file has it. False, with the reason in `why`, on any failure (a file of that name there
// included); nothing is left behind.
bool WriteNewFile(const char* path, std::span<const std::uint8_t> bytes, std::string* why);

// An exclusive lock on the file at `path` (made empty when missing), held while the object lives,
// so that copies of the game running at once take turns at reading, changing and replacing a data
// file. Lock a file of its own beside the data, never the data file: the data file is replaced by
// a rename, and a lock on it would stay with the old file. The lock goes with a process that ends
// holding it. It never waits: when another process holds it, it is Busy(), holding nothing. When
// the file cannot be opened or locked (a read-only folder without it, a file system without
// locks) nothing is held and the caller goes on unlocked.
class FileLock {
  public:
    explicit FileLock(const char* path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Busy() const { return busy_; }

  private:
    int descriptor_ = -1;
    bool busy_ = false;
};
