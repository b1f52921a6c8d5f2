// Saves that find the records' lock held by another copy of the game. Such a save neither waits
// nor is dropped: its bytes go at once to a waiting file of its own beside the file they belong
// to (where that file's links lead), named after the file, the process and the moment
// ("datasave.dat.waiting.4242.1765762200123456789.1"), a name no other process uses, and written
// in one step as any saved file. The copy of the game that next holds the lock merges each
// waiting file into the file it belongs to, and removes it once that is written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` as a waiting save of `file` and says on the console where `what` went ("the
// records", "the run's replay"). False with the reason in words when it cannot be written.
bool KeepWaiting(const char* file, std::span<const std::uint8_t> bytes, const char* what,
                 std::string* why);

// The waiting saves of `file`, whole ones only (never a temporary being written).
std::vector<std::string> WaitingFiles(const char* file);
// Whether anything waits beside `file`: a waiting save, or the temporary of one.
bool AnyWaiting(const char* file);

// Under the lock: removes what saves killed midway left beside `file`: its own temporary (only
// the lock's holder writes it) and the temporaries of waiting files whose process has ended.
void RemoveLeftTemporaries(const char* file);

// Removes a waiting file that has been merged or cannot be.
void RemoveWaitingFile(const std::string& path);
