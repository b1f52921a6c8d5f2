// The boards' HTTP API (JSON; an error is {"error": "a sentence"}), and the web page's folder
// beside it on the same origin:
//   POST /api/v1/runs                  {"name", "key", "replay"} -> 201 {"id", "mode", "result",
//                                      "rank", "of"}; the same replay again -> 200, same id
//   GET  /api/v1/boards/MODE?limit=N&around=KEYHASH -> {"mode", "runs": [{"rank", "name",
//                                      "result", "id", "at"}]}, best first, a row per player
//   GET  /api/v1/runs/ID/replay        the replay's bytes
//   GET  /api/v1/health                200 once the database answers
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/board_store.h"
#include "server/rate_limit.h"
#include "server/verifier_pool.h"

namespace httplib {
class Server;
}

struct ApiSettings {
    std::vector<std::string> allowedOrigins;  // CORS; the page's own origin needs none
    std::vector<std::string> trustedProxies;  // whose X-Forwarded-For is believed
    int runsPerMinute = 6;                    // from one address
    int runsPerHour = 60;                     // with one key
    std::optional<std::filesystem::path> page;
    int threads = 32;
};

class Api {
  public:
    Api(BoardStore& store, VerifierPool& verifiers, ApiSettings settings);
    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // Binds the address (port 0: any free one); the port, or -1.
    int Bind(const std::string& host, int port);
    void Serve();  // until Stop
    void Stop();

  private:
    void Route();
    std::unique_ptr<httplib::Server> http_;
    BoardStore& store_;
    VerifierPool& verifiers_;
    ApiSettings settings_;
    RateLimit byAddress_;
    RateLimit byKey_;
};
