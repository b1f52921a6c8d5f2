// The boards kept in the database: the players (a key's hash and a name), their runs (the replay
// and what it proved), each player's best run of each mode, and what the moderators hid. Every
// server on the database reads and writes only through it, so they all agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

inline constexpr int kModeCount = 4;
extern const char* const kModeNames[kModeCount];  // short, normal, long, endless
std::optional<int> ModeNamed(const std::string& name);

struct StoredRun {
    std::string id;
    int mode = 0;
    int result = 0;
    int rank = 0;        // on its board: 1 + the players with a better best
    int of = 0;          // players on the board
    bool added = false;  // false: the same replay was there already
};

struct BoardRow {
    int rank = 0;
    std::string name;
    int result = 0;
    std::string id;
    std::int64_t at = 0;  // milliseconds since 1970, UTC
};

class BoardStore {
  public:
    explicit BoardStore(Database& database) : database_(database) {}

    // Brings the schema up to date, one migration at a time (several servers may start at once).
    void Migrate(std::int64_t at);
    int SchemaVersion();
    bool Answers();

    // The run of that replay, if it is stored.
    std::optional<StoredRun> FindRun(const std::string& replayHash);
    // Stores a verified run and the player's name; the same replay stored meanwhile is found
    // instead.
    StoredRun AddRun(const std::string& keyHash, const std::string& name, int mode, int result,
                     const std::vector<std::uint8_t>& replay, const std::string& replayHash,
                     std::int64_t at);
    // Best first, one row per player; around a player's best when `around` is a key's hash.
    std::vector<BoardRow> Board(int mode, int limit, const std::string& around = "");
    std::optional<std::vector<std::uint8_t>> Replay(const std::string& id);

    // Takes a run, or every player of a name (or a key's hash), off the boards; what it did, in a
    // sentence, or nothing when there is no such run or player. Logged in the database.
    std::optional<std::string> Hide(const std::string& runOrPlayer, std::int64_t at);

  private:
    Database& database_;
};
