/*
 * Picks the backend from the address's scheme prefix and rewrites placeholders for SQLite.
 */
#include "server/database.h"

std::unique_ptr<Database> OpenDatabase(const std::string& address) {
    // Seven is the length of "sqlite:", so the rest is the file path.
    if (address.rfind("sqlite:", 0) == 0) return OpenSqlite(address.substr(7));
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0)
        return OpenPostgresql(address);
    throw DatabaseError("the database must be sqlite:PATH or postgresql://...");
}

std::string SqliteText(std::string_view sql) {
    std::string text(sql);
    for (char& c : text) {
        if (c == '$') c = '?';
    }
    return text;
}
