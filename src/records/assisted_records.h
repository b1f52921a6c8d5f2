// The records of runs played with an assist, kept apart from the plain ones: never in
// datasave.dat (whose 20 bytes stay as they are), but in assisted.txt beside it, "mode result"
// lines a player can read ("short 83456", "endless 512"). A line the game cannot use is left out;
// a damaged file never stops the game.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kAssistedRecordsFile = "assisted.txt";

struct AssistedRecords {
    std::array<int, 3> bestTime{599999, 599999, 599999};  // as bestTime: 599999 none
    int bestDistance = 0;
    bool operator==(const AssistedRecords&) const = default;
};

AssistedRecords ParseAssistedRecords(std::string_view text);
std::string EncodeAssistedRecords(const AssistedRecords& records);
AssistedRecords ReadAssistedRecords();
// Keeps an assisted run's result when it beats the assisted best of its mode; true when it did.
bool KeepAssistedResult(int gameMode, int result);
// The result KeepAssistedResult last kept, once: the run's replay is kept with it.
std::optional<int> TakeAssistedResultKept();
