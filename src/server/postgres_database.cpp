// The boards in PostgreSQL through libpq, for several servers on one database: every server
// keeps its own pool of connections and nothing else.
#include <libpq-fe.h>

#include <map>
#include <memory>

#include "server/connection_pool.h"
#include "server/database.h"

namespace {

// The type OID of bytea. Results are asked for in text form (the final 0 of PQexecPrepared), so
// columns of this type arrive as hex text and go through Unhex.
constexpr Oid kByteaType = 17;

// Lets Result free each PGresult with PQclear on every path out, including when Fail throws.
struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// bytea's text form, "\x" and two hex digits a byte, as the bytes.
std::string Unhex(const char* text, int length) {
    std::string bytes;
    // Text not starting with \x gives no bytes. For example, \x0aff gives 0x0a and 0xff, and a
    // lone trailing digit is dropped by the i + 1 < length test.
    if (length < 2 || text[0] != '\\' || text[1] != 'x') return bytes;
    for (int i = 2; i + 1 < length; i += 2)
        bytes += static_cast<char>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1]));
    return bytes;
}

class PostgresSession final : public Session {
  public:
    explicit PostgresSession(PGconn* connection) : connection_(connection) {}

    // Numbers are sent as decimal text and strings as text, both NUL-terminated with length 0. A
    // Blob is sent in binary format with its length, so its bytes need no escaping. Each statement
    // is prepared once per connection through Prepared.
    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values) override {
        const std::string& name = Prepared(sql);
        std::vector<const char*> texts;
        std::vector<int> lengths;
        std::vector<int> formats;
        // Without reserved room, a push_back could reallocate and move the strings. A short
        // string's characters move with it, which would leave the earlier pointers in texts
        // dangling.
        numbers_.reserve(values.size());  // their texts stay where they are
        for (const SqlValue& value : values) {
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                numbers_.push_back(std::to_string(*number));
                texts.push_back(numbers_.back().c_str());
                lengths.push_back(0);
                formats.push_back(0);
            } else if (const auto* text = std::get_if<std::string>(&value)) {
                texts.push_back(text->c_str());
                lengths.push_back(0);
                formats.push_back(0);
            } else {
                const auto& bytes = std::get<Blob>(value).bytes;
                texts.push_back(reinterpret_cast<const char*>(bytes.data()));
                lengths.push_back(static_cast<int>(bytes.size()));
                formats.push_back(1);
            }
        }
        const Result result(PQexecPrepared(connection_, name.c_str(),
                                           static_cast<int>(values.size()), texts.data(),
                                           lengths.data(), formats.data(), 0));
        // The number texts are only needed during the call.
        numbers_.clear();
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(result.get());
        return RowsOf(result.get());
    }

    void Execute(std::string_view sql) override {
        const Result result(PQexec(connection_, std::string(sql).c_str()));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(result.get());
    }

  private:
    // A null result has no message of its own, so the connection's last error is used.
    [[noreturn]] void Fail(const PGresult* result) {
        const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        throw DatabaseError(std::string("PostgreSQL: ") + message);
    }

    // Prepared statements belong to one connection, so each session keeps its own map. Names run
    // s0, s1 and so on in order of first use, and a name is stored only after PQprepare succeeds.
    // The returned reference stays valid because std::map never moves its nodes.
    const std::string& Prepared(std::string_view sql) {
        const std::string key(sql);
        const auto found = names_.find(key);
        if (found != names_.end()) return found->second;
        const std::string name = "s" + std::to_string(names_.size());
        const Result result(PQprepare(connection_, name.c_str(), key.c_str(), 0, nullptr));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) Fail(result.get());
        return names_.emplace(key, name).first->second;
    }

    static std::vector<SqlRow> RowsOf(const PGresult* result) {
        std::vector<SqlRow> rows;
        const int columns = PQnfields(result);
        for (int row = 0; row < PQntuples(result); ++row) {
            SqlRow values;
            for (int column = 0; column < columns; ++column) {
                // SQL NULL becomes a default-constructed value. Every other column becomes its
                // text, or its bytes for bytea.
                if (PQgetisnull(result, row, column)) {
                    values.emplace_back();
                    continue;
                }
                const char* text = PQgetvalue(result, row, column);
                const int length = PQgetlength(result, row, column);
                values.emplace_back(PQftype(result, column) == kByteaType
                                        ? Unhex(text, length)
                                        : std::string(text, static_cast<std::size_t>(length)));
            }
            rows.push_back(std::move(values));
        }
        return rows;
    }

    PGconn* connection_;
    std::map<std::string, std::string> names_;  // statement -> its prepared name
    std::vector<std::string> numbers_;          // the text of this statement's numbers
};

// The session holds the raw connection pointer, so every path that closes a connection resets the
// session before PQfinish.
struct Connection {
    PGconn* connection = nullptr;
    std::unique_ptr<PostgresSession> session;
};

class PostgresDatabase final : public Database {
  public:
    // One connection is opened at once, so a bad address throws at start. The pool opens more
    // through Open as they are needed.
    explicit PostgresDatabase(std::string address) : address_(std::move(address)) {
        pool_.Give(Open());
    }
    ~PostgresDatabase() override {
        for (Connection& connection : pool_.idle()) {
            connection.session.reset();
            PQfinish(connection.connection);
        }
    }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    Dialect dialect() const override { return Dialect::kPostgresql; }

    // The writes flag is unused here. The taken connection serves only this work until it is given
    // back. ROLLBACK goes straight through PQexec with its result discarded, so a failing rollback
    // cannot replace the work's own exception.
    void Transaction(bool, const std::function<void(Session&)>& work) override {
        Connection connection = pool_.Take();
        try {
            connection.session->Execute("BEGIN");
            try {
                work(*connection.session);
                connection.session->Execute("COMMIT");
            } catch (...) {
                PQclear(PQexec(connection.connection, "ROLLBACK"));
                throw;
            }
        } catch (...) {
            // A connection the server dropped is not given back: the next one is opened anew.
            if (PQstatus(connection.connection) == CONNECTION_OK) {
                pool_.Give(std::move(connection));
            } else {
                connection.session.reset();
                PQfinish(connection.connection);
            }
            throw;
        }
        pool_.Give(std::move(connection));
    }

  private:
    Connection Open() {
        Connection opened;
        opened.connection = PQconnectdb(address_.c_str());
        if (PQstatus(opened.connection) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(opened.connection);
            PQfinish(opened.connection);
            throw DatabaseError("cannot connect to PostgreSQL: " + message);
        }
        // The result is freed without being checked, and the connection is used whatever it says.
        PQclear(PQexec(opened.connection, "SET client_min_messages = warning"));
        opened.session = std::make_unique<PostgresSession>(opened.connection);
        return opened;
    }

    std::string address_;
    // Declared after address_, so address_ is built first. The constructor body then uses the
    // pool, whose factory calls Open on this object.
    ConnectionPool<Connection> pool_{[this] { return Open(); }};
};

}  // namespace

std::unique_ptr<Database> OpenPostgresql(const std::string& address) {
    return std::make_unique<PostgresDatabase>(address);
}
