// The boards in one SQLite file, in WAL mode: readers never wait for the writer.
#include <sqlite3.h>

#include <map>

#include "server/connection_pool.h"
#include "server/database.h"

namespace {

// Handed to sqlite3_busy_timeout: a connection that finds the file locked keeps retrying for up to
// 10 seconds before failing with SQLITE_BUSY.
constexpr int kBusyMilliseconds = 10000;

// Owns the prepared statements of one connection and finalizes them when destroyed. sqlite3_close
// fails while statements are left unfinalized, so the session must go before the connection
// closes.
class SqliteSession final : public Session {
  public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession() override {
        for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
    }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values) override {
        sqlite3_stmt* statement = Prepared(sql);
        // Resetting and clearing first drops whatever a previous use left behind, including a run
        // that Fail cut short mid-step. Parameters are numbered from 1.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < values.size(); ++i)
            Bind(statement, static_cast<int>(i) + 1, values[i]);
        std::vector<SqlRow> rows;
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) Fail("a statement failed");
            rows.push_back(RowOf(statement));
        }
        // Resetting after the last row ends the statement, so it does not stay active inside the
        // transaction until its next use.
        sqlite3_reset(statement);
        return rows;
    }

    void Execute(std::string_view sql) override {
        char* error = nullptr;
        // sqlite3_exec runs every statement in the text. Its error message is allocated by SQLite
        // and must be freed with sqlite3_free.
        if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown";
            sqlite3_free(error);
            throw DatabaseError("SQLite: " + message);
        }
    }

  private:
    [[noreturn]] void Fail(const char* what) {
        throw DatabaseError(std::string("SQLite: ") + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3_stmt* Prepared(std::string_view sql) {
        const std::string key(sql);
        const auto found = statements_.find(key);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        // The cache is keyed by the SQL as given, while SQLite prepares SqliteText's form of it.
        // SQLITE_PREPARE_PERSISTENT marks the statement as one kept for long.
        const std::string text = SqliteText(sql);
        if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK) {
            Fail("a statement cannot be prepared");
        }
        statements_.emplace(key, statement);
        return statement;
    }

    void Bind(sqlite3_stmt* statement, int at, const SqlValue& value) {
        int status = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            status = sqlite3_bind_int64(statement, at, *number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the values need not outlive the
            // call.
            status = sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()),
                                       SQLITE_TRANSIENT);
        } else {
            const auto& bytes = std::get<Blob>(value).bytes;
            status = sqlite3_bind_blob(statement, at, bytes.data(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
        }
        if (status != SQLITE_OK) Fail("a value cannot be bound");
    }

    static SqlRow RowOf(sqlite3_stmt* statement) {
        SqlRow row;
        const int columns = sqlite3_column_count(statement);
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
            // Every column is read as bytes, so an integer comes back as its decimal text. A
            // zero-length value can give a null pointer, which is read as empty.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            const int size = sqlite3_column_bytes(statement, column);
            row.emplace_back(std::string(bytes ? bytes : "", static_cast<std::size_t>(size)));
        }
        return row;
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

struct Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<SqliteSession> session;
};

class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {
        pool_.Give(Open());  // fails here, at start, when the file cannot be opened
    }
    ~SqliteDatabase() override {
        for (Connection& connection : pool_.idle()) {
            connection.session.reset();
            sqlite3_close(connection.db);
        }
    }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    Dialect dialect() const override { return Dialect::kSqlite; }

    // BEGIN IMMEDIATE takes the write lock at the start, so a writer waits there under the busy
    // timeout. A deferred BEGIN is enough for reads, which in WAL mode do not wait for the writer.
    // Unlike the PostgreSQL pool, a connection is always given back after a failure.
    void Transaction(bool writes, const std::function<void(Session&)>& work) override {
        Connection connection = pool_.Take();
        try {
            connection.session->Execute(writes ? "BEGIN IMMEDIATE" : "BEGIN");
            try {
                work(*connection.session);
                connection.session->Execute("COMMIT");
            } catch (...) {
                sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            pool_.Give(std::move(connection));
            throw;
        }
        pool_.Give(std::move(connection));
    }

  private:
    Connection Open() {
        Connection connection;
        // NOMUTEX drops SQLite's per-connection locking; Transaction holds a taken connection for
        // the length of one transaction. CREATE makes the file when it is missing.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path_.c_str(), &connection.db, flags, nullptr) != SQLITE_OK) {
            // db stays null only when SQLite could not allocate the connection, and sqlite3_close
            // accepts null.
            const std::string message = connection.db ? sqlite3_errmsg(connection.db) : "no memory";
            sqlite3_close(connection.db);
            throw DatabaseError("cannot open " + path_ + ": " + message);
        }
        sqlite3_busy_timeout(connection.db, kBusyMilliseconds);
        connection.session = std::make_unique<SqliteSession>(connection.db);
        try {
            // WAL mode is stored in the file, but foreign_keys is off by default on every
            // connection, so each new connection sets all three. A failure closes this connection
            // before rethrowing.
            connection.session->Execute("PRAGMA journal_mode=WAL");
            connection.session->Execute("PRAGMA synchronous=NORMAL");
            connection.session->Execute("PRAGMA foreign_keys=ON");
        } catch (...) {
            connection.session.reset();
            sqlite3_close(connection.db);
            throw;
        }
        return connection;
    }

    std::string path_;
    ConnectionPool<Connection> pool_{[this] { return Open(); }};
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}
