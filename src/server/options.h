// pokotan-server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/api.h"
#include "server/verifier_pool.h"

// Holds the defaults the usage text gives for the database and the listening address.
// ParseServerOptions sets the pool's worker count and data folder itself, then overwrites only the
// fields whose flags appear.
struct ServerOptions {
    std::string database = "sqlite:leaderboard.sqlite";
    std::string host = "127.0.0.1";
    // Port 0 passes --listen's range check and, as the usage text says, asks for any free port.
    int port = 8700;
    ApiSettings api;
    PoolSettings pool;
    std::string hide;  // hide RUN|PLAYER instead of serving
    // Set by --help. Parsing goes on after it, so a later bad argument still returns its message.
    bool help = false;
};

// The usage text. The defaults it states for --listen, --database, --workers and --data are the
// ones set in this struct and in ParseServerOptions.
inline constexpr const char* kServerUsage =
    "usage: pokotan-server [--listen HOST:PORT] [--database sqlite:PATH|postgresql://...]\n"
    "                      [--page DIR] [--data DIR] [--allow-origin ORIGIN]...\n"
    "                      [--trust-proxy ADDRESS]... [--workers N] [--verify-seconds N]\n"
    "                      [--verify-memory-mb N] [--runs-per-minute N] [--runs-per-hour N]\n"
    "                      [--threads N] [--verifier PROGRAM]\n"
    "       pokotan-server [--database ...] hide RUN|PLAYER\n"
    "Keeps the boards of the game's runs, each verified by playing its replay.\n"
    "  --listen HOST:PORT     where to answer (default 127.0.0.1:8700; port 0: any free one)\n"
    "  --database ADDRESS     sqlite:PATH (default sqlite:leaderboard.sqlite) or a PostgreSQL\n"
    "                         address postgresql://USER@HOST/NAME, for several servers\n"
    "  --page DIR             also serve the web page's folder on the same origin\n"
    "  --data DIR             the game's data the replays are played on (default data)\n"
    "  --allow-origin ORIGIN  another page's origin that may call the API (CORS)\n"
    "  --trust-proxy ADDRESS  a reverse proxy whose X-Forwarded-For is believed\n"
    "  --workers N            verifiers (default: one per core)\n"
    "  --verify-seconds N     processor time for one replay (default 10)\n"
    "  --verify-memory-mb N   memory for one replay (default 512)\n"
    "  --runs-per-minute N    runs one address may send (default 6)\n"
    "  --runs-per-hour N      runs one key may send (default 60)\n"
    "  --threads N            requests answered at once (default 32)\n"
    "  --verifier PROGRAM     pokotan-verifier (default: beside this program)\n"
    "  hide RUN|PLAYER        take a run (its id), or the players of a name or key hash, off\n"
    "                         the boards; logged in the database\n";

// Fills the options; on a bad argument, its one-line message.
std::optional<std::string> ParseServerOptions(const std::vector<std::string>& arguments,
                                              ServerOptions& options);
