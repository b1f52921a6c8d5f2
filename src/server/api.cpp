#include "server/api.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

#include "server/client_address.h"
#include "server/key_hash.h"
#include "server/page_files.h"
#include "server/submission.h"

using nlohmann::json;

namespace {

constexpr int kDefaultRows = 20;
constexpr int kMostRows = 100;
constexpr const char* kJson = "application/json";

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

void Error(httplib::Response& res, int status, const std::string& sentence) {
    Answer(res, status, {{"error", sentence}});
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "2026-12-15T01:23:45Z"
std::string TimeText(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json RunJson(const StoredRun& run) {
    return {{"id", run.id},
            {"mode", kModeNames[run.mode]},
            {"result", run.result},
            {"rank", run.rank},
            {"of", run.of}};
}

std::optional<int> Limit(const httplib::Request& req) {
    if (!req.has_param("limit")) return kDefaultRows;
    const std::string text = req.get_param_value("limit");
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int limit = std::stoi(text);
    if (limit < 1 || limit > kMostRows) return std::nullopt;
    return limit;
}

void TooMany(httplib::Response& res, int seconds, const std::string& who) {
    res.set_header("Retry-After", std::to_string(seconds));
    Error(res, 429,
          "too many runs from " + who + "; try again in " + std::to_string(seconds) + " seconds");
}

void ServeFile(PageFiles& page, const httplib::Request& req, httplib::Response& res) {
    const auto file = page.Find(req.path);
    if (!file) {
        Error(res, 404, "there is no such page");
        return;
    }
    res.set_header("ETag", file->etag);
    res.set_header("Cache-Control", "no-cache");
    if (req.get_header_value("If-None-Match") == file->etag) {
        res.status = 304;
        return;
    }
    if (file->shrinks) res.set_header("Vary", "Accept-Encoding");
    if (!file->gzipped.empty()) {
        if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(file->gzipped, file->type);
            return;
        }
    }
    res.set_content(file->body, file->type);
}

}  // namespace

Api::Api(BoardStore& store, VerifierPool& verifiers, ApiSettings settings)
    : http_(std::make_unique<httplib::Server>()),
      store_(store),
      verifiers_(verifiers),
      settings_(std::move(settings)),
      byAddress_(std::max(settings_.runsPerMinute, 1),
                 std::chrono::milliseconds(std::chrono::minutes(1)) /
                     std::max(settings_.runsPerMinute, 1)),
      byKey_(std::max(settings_.runsPerHour, 1), std::chrono::milliseconds(std::chrono::hours(1)) /
                                                     std::max(settings_.runsPerHour, 1)) {
    Route();
}

Api::~Api() = default;

int Api::Bind(const std::string& host, int port) {
    if (port == 0) return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

void Api::Serve() { http_->listen_after_bind(); }
void Api::Stop() { http_->stop(); }

void Api::Route() {
    httplib::Server& http = *http_;
    const int threads = settings_.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(kLargestBody);
    // An answer goes out in two writes, its head and its body: without this the body would wait
    // for the client's delayed acknowledgement of the head, some 40 ms on Linux.
    http.set_tcp_nodelay(true);
    // A page keeps its connection for many reads: each new one waits in a short listen queue.
    http.set_keep_alive_max_count(1000);
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* sentence = res.status == 413   ? "the request is larger than 64 kB"
                               : res.status == 404 ? "there is no such page"
                               : res.status == 400 ? "the request cannot be read"
                                                   : "the server cannot answer that";
        res.set_content(json{{"error", sentence}}.dump(), kJson);
    });
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(std::move(thrown));
            } catch (const std::exception& error) {
                what = error.what();
            } catch (...) {
            }
            std::fprintf(stderr, "pokotan-server: %s %s: %s\n", req.method.c_str(),
                         req.path.c_str(), what.c_str());
            Error(res, 503, "the boards cannot be reached just now");
        });
    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        const auto& allowed = settings_.allowedOrigins;
        if (req.path.rfind("/api/", 0) != 0 || origin.empty()) return;
        if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
        if (req.method == "OPTIONS") {
            res.set_header("Access-Control-Allow-Methods", "GET, POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        }
    });
    http.Options(R"(/api/.*)",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

    http.Post("/api/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string address = ClientAddress(
            req.remote_addr, req.get_header_value("X-Forwarded-For"), settings_.trustedProxies);
        if (!byAddress_.Take(address))
            return TooMany(res, byAddress_.SecondsToWait(address), "this address");
        SubmissionRead read = ReadSubmission(req.body);
        if (!read.submission) return Error(res, 400, read.problem);
        const Submission& run = *read.submission;
        if (!byKey_.Take(run.keyHash))
            return TooMany(res, byKey_.SecondsToWait(run.keyHash), "this player");
        const std::string replayHash = Sha256Hex(run.replay);
        if (const auto stored = store_.FindRun(replayHash))
            return Answer(res, 200, RunJson(*stored));
        const Verification verified = verifiers_.Verify(run.replay);
        if (verified.unavailable) return Error(res, 503, verified.reason);
        if (!verified.accepted) return Error(res, 422, verified.reason);
        const StoredRun stored = store_.AddRun(run.keyHash, run.name, verified.mode,
                                               verified.result, run.replay, replayHash, NowMs());
        Answer(res, stored.added ? 201 : 200, RunJson(stored));
    });

    http.Get(
        R"(/api/v1/boards/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            const auto mode = ModeNamed(req.matches[1]);
            if (!mode)
                return Error(res, 404,
                             "there is no such board; they are short, normal, long "
                             "and endless");
            const auto limit = Limit(req);
            if (!limit) return Error(res, 400, "limit must be a number from 1 to 100");
            const std::string around = req.get_param_value("around");
            if (req.has_param("around") && !ValidKeyHash(around))
                return Error(res, 400, "around must be a key's SHA-256 in 64 hexadecimal digits");
            json rows = json::array();
            for (const BoardRow& row : store_.Board(*mode, *limit, around)) {
                rows.push_back({{"rank", row.rank},
                                {"name", row.name},
                                {"result", row.result},
                                {"id", row.id},
                                {"at", TimeText(row.at)}});
            }
            Answer(res, 200, {{"mode", kModeNames[*mode]}, {"runs", rows}});
        });

    http.Get(R"(/api/v1/runs/([0-9a-f]{16})/replay)", [this](const httplib::Request& req,
                                                             httplib::Response& res) {
        const auto replay = store_.Replay(req.matches[1]);
        if (!replay) return Error(res, 404, "there is no such run");
        res.set_header("Content-Disposition",
                       "attachment; filename=\"" + std::string(req.matches[1]) + ".replay\"");
        res.set_content(std::string(replay->begin(), replay->end()), "application/octet-stream");
    });

    http.Get("/api/v1/health", [this](const httplib::Request&, httplib::Response& res) {
        if (!store_.Answers()) return Error(res, 503, "the database does not answer");
        Answer(res, 200, {{"ok", true}});
    });

    http.Get(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
        Error(res, 404, "there is no such page");
    });
    if (settings_.page) {
        auto page = std::make_shared<PageFiles>(*settings_.page);
        http.Get(R"(/.*)", [page](const httplib::Request& req, httplib::Response& res) {
            ServeFile(*page, req, res);
        });
    }
}
