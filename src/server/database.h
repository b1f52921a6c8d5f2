// The boards' database: SQLite in a file (one machine) or PostgreSQL (several servers on one
// database). Statements are written once, with $1, $2, ... for their values, and always run
// prepared, with the values bound, never pasted into the text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct Blob {
    std::vector<std::uint8_t> bytes;
};
using SqlValue = std::variant<std::int64_t, std::string, Blob>;
// A row's columns as text (numbers in decimal, a blob's bytes as they are); nothing for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Dialect { kSqlite, kPostgresql };

// One connection's work inside a transaction.
class Session {
  public:
    virtual ~Session() = default;
    virtual std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values) = 0;
    // Runs a statement with no values and no rows, such as a migration's.
    virtual void Execute(std::string_view sql) = 0;
};

class Database {
  public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs the work in one transaction on a connection of the pool: committed when it returns,
    // rolled back when it throws. `writes` takes the write lock at the start (SQLite), so two
    // writers never deadlock upgrading their locks.
    virtual void Transaction(bool writes, const std::function<void(Session&)>& work) = 0;
};

// "sqlite:PATH" or "postgresql://..." (or "postgres://..."); throws DatabaseError when it cannot
// be opened.
std::unique_ptr<Database> OpenDatabase(const std::string& address);
std::unique_ptr<Database> OpenSqlite(const std::string& path);
std::unique_ptr<Database> OpenPostgresql(const std::string& address);

// The statement for SQLite: $N becomes ?N.
std::string SqliteText(std::string_view sql);
