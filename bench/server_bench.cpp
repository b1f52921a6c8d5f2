// pokotan-server-bench: what scripts/bench server measures of the leaderboard.
//   postgres                      starts a PostgreSQL in a temporary folder, prints its address
//                                 and keeps it until its standard input closes
//   fill DATABASE RUNS            puts RUNS runs of RUNS / 10 players in the database at once
//   queries DATABASE SECONDS      the boards' reads straight from the database, one at a time
//   reads PORT SECONDS CLIENTS    board reads of 20 rows (and around a player) from CLIENTS
//                                 threads: reads a second and their latencies
//   submit PORT SECONDS CLIENTS REPLAY
//                                 CLIENTS threads each sending new honest runs (REPLAY with its
//                                 ghost's track changed, which the verifier does not judge) one
//                                 after another: runs a second, latencies, and any not answered
// Each prints "name value" lines.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "records/replay.h"
#include "server/base64.h"
#include "server/board_store.h"
#include "server/database.h"
#include "server/key_hash.h"
#include "support/postgres_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Latencies {
    std::mutex mutex;
    std::vector<double> ms;
    void Add(Clock::duration took) {
        const std::lock_guard lock(mutex);
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    }
    void Print(const char* name) {
        std::sort(ms.begin(), ms.end());
        const auto at = [&](double share) {
            return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, std::size_t(share * ms.size()))];
        };
        std::printf("%s_p50_ms %.2f\n%s_p99_ms %.2f\n%s_max_ms %.2f\n", name, at(0.5), name,
                    at(0.99), name, ms.empty() ? 0.0 : ms.back());
    }
};

int Postgres() {
    PostgresCluster cluster;
    if (!cluster.running()) {
        std::fprintf(stderr, "%s\n", cluster.problem().c_str());
        return 1;
    }
    std::printf("%s\n", cluster.NewDatabase().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// A run is id, replay_hash, key_hash, mode, result, score, at; a player's best is the run with
// the smallest i among its own (one run in ten per player, of the same mode).
int Fill(const std::string& address, long runs) {
    const auto database = OpenDatabase(address);
    BoardStore store(*database);
    store.Migrate(0);
    const bool sqlite = database->dialect() == Dialect::kSqlite;
    const std::string hex = sqlite ? "printf('%016x', i)" : "lpad(to_hex(i), 16, '0')";
    const std::string series =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1) ";
    const auto start = Clock::now();
    database->Transaction(true, [&](Session& session) {
        const std::int64_t count = runs;
        session.Run(series +
                        "INSERT INTO players (key_hash, name) SELECT 'player' || i, "
                        "'Player ' || i FROM n WHERE i <= $1 / 10",
                    {count});
        session.Run(series +
                        "INSERT INTO runs (id, replay_hash, key_hash, mode, result, score, at, "
                        "replay) SELECT " +
                        hex +
                        ", 'hash' || i, 'player' || (i % ($1 / 10) + 1), "
                        "(i % ($1 / 10)) % 4, 60000 + (CAST(i AS BIGINT) * 7919) % 400000, "
                        "60000 + (CAST(i AS BIGINT) * 7919) % 400000, i, $2 FROM n",
                    {count, Blob{{1, 2, 3}}});
        session.Run(
            "INSERT INTO bests (mode, key_hash, run_id, score, at) "
            "SELECT mode, key_hash, MIN(id), MIN(score), 0 FROM runs GROUP BY mode, "
            "key_hash",
            {});
    });
    database->Transaction(false, [](Session& session) { session.Execute("ANALYZE"); });
    std::printf("fill_runs %ld\nfill_seconds %.1f\n", runs,
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

// The same reads straight from the store, one after another: what the database itself takes.
int Queries(const std::string& address, int seconds) {
    const auto database = OpenDatabase(address);
    BoardStore store(*database);
    Latencies top;
    Latencies around;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (long i = 0; Clock::now() < end; ++i) {
        const int mode = static_cast<int>(i % 4);
        const auto before = Clock::now();
        if (i % 2 == 0) {
            store.Board(mode, 20);
            top.Add(Clock::now() - before);
        } else {
            store.Board(mode, 20, "player" + std::to_string(1 + (i * 7919) % 100000));
            around.Add(Clock::now() - before);
        }
    }
    std::printf("queries_per_s %.0f\n", double(top.ms.size() + around.ms.size()) / seconds);
    top.Print("top20");
    around.Print("around");
    return 0;
}

int Reads(int port, int seconds, int clients) {
    Latencies latencies;
    std::atomic<long> failed{0};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (long i = 0; Clock::now() < end; ++i) {
                std::string path = std::string("/api/v1/boards/") + kModeNames[(c + i) % 4];
                if (i % 4 == 3) path += "?around=" + KeyHash("nobody") + "&limit=20";
                const auto before = Clock::now();
                const auto result = client.Get(path);
                if (!result || result->status != 200) {
                    ++failed;
                    continue;
                }
                latencies.Add(Clock::now() - before);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::printf("reads %zu\nreads_per_s %.0f\nreads_failed %ld\n", latencies.ms.size(),
                double(latencies.ms.size()) / seconds, failed.load());
    latencies.Print("read");
    return 0;
}

int Submit(int port, int seconds, int clients, const std::string& replayPath) {
    const ReplayRead read = ReadReplayFile(replayPath);
    if (!read.replay) {
        std::fprintf(stderr, "%s: %s\n", replayPath.c_str(), read.problem.c_str());
        return 1;
    }
    Latencies latencies;
    std::atomic<long> created{0};
    std::atomic<long> lost{0};
    std::atomic<long> refused{0};
    std::atomic<long> resent{0};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(120));
            Replay replay = *read.replay;
            const std::string key = "bench-player-" + std::to_string(1000 + c);
            for (std::uint32_t i = 0; Clock::now() < end; ++i) {
                // A ghost no run has had yet: the bytes differ, the run stays the same.
                replay.track.back().distance = static_cast<std::int32_t>(c * 1000000 + i);
                const nlohmann::json body = {{"name", "Bench " + std::to_string(c)},
                                             {"key", key},
                                             {"replay", EncodeBase64(EncodeReplay(replay))}};
                const auto before = Clock::now();
                // Sending a run again is safe (the same replay is the same run), as a player's
                // game does when a connection drops.
                auto result = client.Post("/api/v1/runs", body.dump(), "application/json");
                for (int again = 0; !result && again < 3; ++again) {
                    std::fprintf(stderr, "sent again: %s\n",
                                 httplib::to_string(result.error()).c_str());
                    ++resent;
                    result = client.Post("/api/v1/runs", body.dump(), "application/json");
                }
                if (!result) {
                    ++lost;
                    continue;
                }
                latencies.Add(Clock::now() - before);
                if (result->status == 201 || result->status == 200) {
                    ++created;
                } else {
                    ++refused;
                    std::fprintf(stderr, "%d %s\n", result->status, result->body.c_str());
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::printf(
        "submitted %zu\ncreated %ld\nrefused %ld\nsent_again %ld\nunanswered %ld\nruns_per_s "
        "%.1f\n",
        latencies.ms.size(), created.load(), refused.load(), resent.load(), lost.load(),
        double(created.load()) / seconds);
    latencies.Print("submit");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "postgres") return Postgres();
    if (args.size() == 3 && args[0] == "fill") return Fill(args[1], std::stol(args[2]));
    if (args.size() == 3 && args[0] == "queries") return Queries(args[1], std::stoi(args[2]));
    if (args.size() == 4 && args[0] == "reads")
        return Reads(std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]));
    if (args.size() == 5 && args[0] == "submit")
        return Submit(std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]), args[4]);
    std::fprintf(stderr,
                 "usage: pokotan-server-bench postgres | fill DATABASE RUNS |\n"
                 "       queries DATABASE SECONDS | reads PORT SECONDS CLIENTS | submit PORT "
                 "SECONDS CLIENTS REPLAY\n");
    return 2;
}
