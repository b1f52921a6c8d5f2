/*
 * Keeps the boards in SQL that runs on both SQLite and PostgreSQL. Migrate must run first to
 * create the tables. AddRun then writes the player, the run and, when it is better, the player's
 * row in bests, all in one write transaction. Boards are read from bests alone, ordered by score,
 * at and run id, and each mode's score is arranged so that smaller is better. Hide removes bests
 * rows and logs what it did.
 */
#include "server/board_store.h"

#include <algorithm>
#include <iterator>

// A mode's number is its index here, so this order must stay as kEndless and the stored modes
// expect.
const char* const kModeNames[kModeCount] = {"short", "normal", "long", "endless"};

namespace {

constexpr int kEndless = 3;

// One schema for both databases; {BLOB} is each one's type for bytes. Never change a migration
// once released: add the next one.
const char* const kMigrations[] = {
    R"(CREATE TABLE players (
         key_hash TEXT PRIMARY KEY,
         name TEXT NOT NULL,
         hidden INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX players_by_name ON players (name);
       CREATE TABLE runs (
         id TEXT PRIMARY KEY,
         replay_hash TEXT NOT NULL UNIQUE,
         key_hash TEXT NOT NULL REFERENCES players (key_hash),
         mode INTEGER NOT NULL,
         result INTEGER NOT NULL,
         score BIGINT NOT NULL,
         at BIGINT NOT NULL,
         hidden INTEGER NOT NULL DEFAULT 0,
         replay {BLOB} NOT NULL);
       CREATE INDEX runs_by_player ON runs (key_hash, mode, score, at);
       CREATE TABLE bests (
         mode INTEGER NOT NULL,
         key_hash TEXT NOT NULL REFERENCES players (key_hash),
         run_id TEXT NOT NULL REFERENCES runs (id),
         score BIGINT NOT NULL,
         at BIGINT NOT NULL,
         PRIMARY KEY (mode, key_hash));
       CREATE INDEX bests_in_order ON bests (mode, score, at, run_id);
       CREATE TABLE moderation (
         at BIGINT NOT NULL,
         action TEXT NOT NULL,
         target TEXT NOT NULL);)",
};

// Swaps each {BLOB} for the dialect's byte type, searching again from the start until none is
// left.
std::string ForDialect(std::string sql, Dialect dialect) {
    const std::string blob = dialect == Dialect::kSqlite ? "BLOB" : "BYTEA";
    for (std::size_t at; (at = sql.find("{BLOB}")) != std::string::npos;) sql.replace(at, 6, blob);
    return sql;
}

// The order of a board, smaller first: a course's time, or the endless run's metres turned over.
std::int64_t ScoreOf(int mode, int result) { return mode == kEndless ? -result : result; }

// Reads a column's decimal text. A NULL column, such as MAX over an empty table, counts as 0.
std::int64_t Number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

// 1 + the players whose best beats the score, not counting the one given.
int RankOf(Session& session, int mode, std::int64_t score, const std::string& keyHash) {
    // Only strictly smaller scores count, so tied players share a rank. Leaving out the given key
    // keeps the player's own older best from counting against the run. With bests 5, 7 and 7, a
    // new 7 ranks 2.
    const auto rows =
        session.Run("SELECT COUNT(*) FROM bests WHERE mode = $1 AND score < $2 AND key_hash <> $3",
                    {std::int64_t{mode}, score, keyHash});
    return 1 + static_cast<int>(Number(rows.at(0).at(0)));
}

// Takes the columns id, mode, result and key_hash in that order, as FindIn selects them and AddRun
// builds them. Rank and of are counted at the time of reading.
StoredRun RunOfRow(Session& session, const SqlRow& row) {
    StoredRun run;
    run.id = *row.at(0);
    run.mode = static_cast<int>(Number(row.at(1)));
    run.result = static_cast<int>(Number(row.at(2)));
    run.rank = RankOf(session, run.mode, ScoreOf(run.mode, run.result), *row.at(3));
    run.of = static_cast<int>(
        Number(session.Run("SELECT COUNT(*) FROM bests WHERE mode = $1", {std::int64_t{run.mode}})
                   .at(0)
                   .at(0)));
    return run;
}

std::optional<StoredRun> FindIn(Session& session, const std::string& replayHash) {
    const auto rows = session.Run(
        "SELECT id, mode, result, key_hash FROM runs WHERE replay_hash = $1", {replayHash});
    if (rows.empty()) return std::nullopt;
    return RunOfRow(session, rows.front());
}

// The player's best run of the mode again, from the runs still on the boards.
void RecountBest(Session& session, const std::string& keyHash, std::int64_t mode) {
    // Deleting first leaves no row when all of the player's runs of the mode are hidden, or the
    // player is. Among equal scores the earliest run wins, as on the board.
    session.Run("DELETE FROM bests WHERE mode = $1 AND key_hash = $2", {mode, keyHash});
    session.Run(
        "INSERT INTO bests (mode, key_hash, run_id, score, at) "
        "SELECT mode, key_hash, id, score, at FROM runs "
        "WHERE mode = $1 AND key_hash = $2 AND hidden = 0 AND NOT EXISTS "
        "(SELECT 1 FROM players WHERE key_hash = $2 AND hidden = 1) "
        "ORDER BY score, at, id LIMIT 1",
        {mode, keyHash});
}

void Log(Session& session, std::int64_t at, const std::string& action, const std::string& target) {
    session.Run("INSERT INTO moderation (at, action, target) VALUES ($1, $2, $3)",
                {at, action, target});
}

// Ranks follow competition style: scores 10, 10, 12 rank 1, 1, 3, because a row after a tie takes
// offset + index + 1.
std::vector<BoardRow> RowsFrom(Session& session, int mode, int limit, std::int64_t offset) {
    const auto rows = session.Run(
        "SELECT b.score, p.name, b.run_id, b.at FROM bests b "
        "JOIN players p ON p.key_hash = b.key_hash "
        "WHERE b.mode = $1 ORDER BY b.score, b.at, b.run_id LIMIT $2 OFFSET $3",
        {std::int64_t{mode}, std::int64_t{limit}, offset});
    std::vector<BoardRow> board;
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t score = Number(rows[i][0]);
        BoardRow row;
        row.name = *rows[i][1];
        row.id = *rows[i][2];
        row.at = Number(rows[i][3]);
        row.result = static_cast<int>(mode == kEndless ? -score : score);
        if (i > 0 && score == previous) {
            row.rank = board.back().rank;  // a tie shares its place
        } else if (i == 0 && offset > 0) {
            row.rank = RankOf(session, mode, score, "");
        } else {
            row.rank = static_cast<int>(offset) + static_cast<int>(i) + 1;
        }
        previous = score;
        board.push_back(row);
    }
    return board;
}

// Where the player's best stands on the board, counted from 0; nothing without one.
std::optional<std::int64_t> PlaceOf(Session& session, int mode, const std::string& keyHash) {
    const auto mine =
        session.Run("SELECT score, at, run_id FROM bests WHERE mode = $1 AND key_hash = $2",
                    {std::int64_t{mode}, keyHash});
    if (mine.empty()) return std::nullopt;
    // Counts the rows ahead in RowsFrom's own order of score, then at, then run_id, which gives
    // the zero-based position.
    const auto before = session.Run(
        "SELECT COUNT(*) FROM bests WHERE mode = $1 AND (score < $2 OR (score = $2 AND "
        "(at < $3 OR (at = $3 AND run_id < $4))))",
        {std::int64_t{mode}, Number(mine[0][0]), Number(mine[0][1]), *mine[0][2]});
    return Number(before.at(0).at(0));
}

}  // namespace

std::optional<int> ModeNamed(const std::string& name) {
    const auto found = std::find(std::begin(kModeNames), std::end(kModeNames), name);
    if (found == std::end(kModeNames)) return std::nullopt;
    return static_cast<int>(found - std::begin(kModeNames));
}

void BoardStore::Migrate(std::int64_t at) {
    // All the migrations share one write transaction, so one that fails rolls back the earlier
    // ones and their version rows too.
    database_.Transaction(true, [&](Session& session) {
        if (database_.dialect() == Dialect::kPostgresql)
            session.Execute("SELECT pg_advisory_xact_lock(8700)");  // one server migrates at once
        session.Execute(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
            "at BIGINT NOT NULL)");
        const auto rows =
            session.Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
        // The migration at index i is recorded as version i + 1. With no rows, COALESCE gives 0
        // and every migration runs.
        const auto done = static_cast<std::size_t>(Number(rows.at(0).at(0)));
        for (std::size_t next = done; next < std::size(kMigrations); ++next) {
            session.Execute(ForDialect(kMigrations[next], database_.dialect()));
            session.Run("INSERT INTO schema_migrations (version, at) VALUES ($1, $2)",
                        {static_cast<std::int64_t>(next + 1), at});
        }
    });
}

int BoardStore::SchemaVersion() {
    int version = 0;
    database_.Transaction(false, [&](Session& session) {
        version = static_cast<int>(
            Number(session.Run("SELECT MAX(version) FROM schema_migrations", {}).at(0).at(0)));
    });
    return version;
}

// Only a DatabaseError counts as no answer; other exceptions reach the caller.
bool BoardStore::Answers() {
    try {
        database_.Transaction(false, [](Session& session) { session.Run("SELECT 1", {}); });
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

std::optional<StoredRun> BoardStore::FindRun(const std::string& replayHash) {
    std::optional<StoredRun> run;
    database_.Transaction(false, [&](Session& session) { run = FindIn(session, replayHash); });
    return run;
}

StoredRun BoardStore::AddRun(const std::string& keyHash, const std::string& name, int mode,
                             int result, const std::vector<std::uint8_t>& replay,
                             const std::string& replayHash, std::int64_t at) {
    StoredRun run;
    // Endless results are negated so that more metres sort first: 1200 becomes -1200, which sorts
    // before 900's -900.
    const std::int64_t score = ScoreOf(mode, result);
    database_.Transaction(true, [&](Session& session) {
        session.Run(
            "INSERT INTO players (key_hash, name) VALUES ($1, $2) "
            "ON CONFLICT (key_hash) DO UPDATE SET name = excluded.name",
            {keyHash, name});
        // The id is the first 16 hex digits of the replay's hash, so the same replay always gets
        // the same id.
        const std::string id = replayHash.substr(0, 16);
        // With no conflict target, a clash on either the id or the replay hash skips the row, and
        // RETURNING then gives no row.
        const auto inserted = session.Run(
            "INSERT INTO runs (id, replay_hash, key_hash, mode, result, score, at, replay) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING "
            "RETURNING id",
            {id, replayHash, keyHash, std::int64_t{mode}, std::int64_t{result}, score, at,
             Blob{replay}});
        if (inserted.empty()) {  // another server stored the same replay meanwhile
            const auto stored = FindIn(session, replayHash);
            // Reaching here means the clash was on the id alone, from a different replay whose
            // hash starts the same way. Throwing also rolls back the player row.
            if (!stored) throw DatabaseError("run " + id + " is another replay's");
            run = *stored;
            return;
        }
        // Adds the first best for the mode or replaces a worse one; an equal score keeps the
        // earlier run. A hidden player gets no row. The casts give the selected parameters their
        // types.
        session.Run(
            "INSERT INTO bests (mode, key_hash, run_id, score, at) "
            "SELECT CAST($1 AS INTEGER), $2, $3, CAST($4 AS BIGINT), CAST($5 AS BIGINT) "
            "WHERE NOT EXISTS "
            "(SELECT 1 FROM players WHERE key_hash = $2 AND hidden = 1) "
            "ON CONFLICT (mode, key_hash) DO UPDATE SET run_id = excluded.run_id, "
            "score = excluded.score, at = excluded.at WHERE excluded.score < bests.score",
            {std::int64_t{mode}, keyHash, id, score, at});
        // Counted after the insert, so the new best is part of both the rank and of.
        run = RunOfRow(session, {id, std::to_string(mode), std::to_string(result), keyHash});
        run.added = true;
    });
    return run;
}

std::vector<BoardRow> BoardStore::Board(int mode, int limit, const std::string& around) {
    std::vector<BoardRow> board;
    database_.Transaction(false, [&](Session& session) {
        std::int64_t offset = 0;
        // Without a best for that key, the board starts at the top. Place 40 with limit 10 gives
        // offset 35, which makes the player's row the sixth.
        if (!around.empty()) {
            if (const auto place = PlaceOf(session, mode, around))
                offset = std::max<std::int64_t>(0, *place - limit / 2);
        }
        board = RowsFrom(session, mode, limit, offset);
    });
    return board;
}

std::optional<std::vector<std::uint8_t>> BoardStore::Replay(const std::string& id) {
    std::optional<std::vector<std::uint8_t>> replay;
    database_.Transaction(false, [&](Session& session) {
        const auto rows = session.Run("SELECT replay FROM runs WHERE id = $1 AND hidden = 0", {id});
        if (!rows.empty() && rows[0][0]) replay.emplace(rows[0][0]->begin(), rows[0][0]->end());
    });
    return replay;
}

std::optional<std::string> BoardStore::Hide(const std::string& runOrPlayer, std::int64_t at) {
    std::optional<std::string> done;
    database_.Transaction(true, [&](Session& session) {
        // The text is tried first as a run id, and only when no run matches as a name or key hash.
        const auto run = session.Run(
            "UPDATE runs SET hidden = 1 WHERE id = $1 RETURNING key_hash, mode", {runOrPlayer});
        if (!run.empty()) {
            // Only this player's best of this mode is counted again, from their runs that are
            // still visible.
            RecountBest(session, *run[0][0], Number(run[0][1]));
            Log(session, at, "hide run", runOrPlayer);
            done = "run " + runOrPlayer + " is off the boards";
            return;
        }
        const auto players = session.Run(
            "UPDATE players SET hidden = 1 WHERE name = $1 OR key_hash = $1 RETURNING key_hash",
            {runOrPlayer});
        if (players.empty()) return;
        // The runs themselves stay. Because the players stay hidden, AddRun and RecountBest give
        // them no new best.
        for (const SqlRow& player : players)
            session.Run("DELETE FROM bests WHERE key_hash = $1", {*player[0]});
        Log(session, at, "hide player", runOrPlayer);
        done = std::to_string(players.size()) + " player" + (players.size() == 1 ? "" : "s") +
               " named " + runOrPlayer + " off the boards";
    });
    return done;
}
