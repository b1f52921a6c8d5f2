/*
 * Turns the server's argument list into ServerOptions. The worker count and data folder get their
 * defaults first. Each argument is then read as a flag followed by one value, except --help, which
 * takes none. Numeric flags go through the table in SetNumber, whose out-flag says whether the
 * flag matched; --listen goes through SetListen, and the rest are plain assignments or appends.
 * The first problem stops parsing and is returned as the message.
 */
#include "server/options.h"

#include <thread>

namespace {

std::optional<int> Number(const std::string& text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // stoi throws on text without a number or beyond int's range, and that is caught below.
        // Comparing used with the size refuses trailing text, so "8x" gives nothing.
        if (used == text.size() && value >= low && value <= high) return value;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::string> SetListen(const std::string& value, ServerOptions& options) {
    // The last colon splits host from port, so "[::1]:8700" gives host "[::1]", whose brackets are
    // stripped below, and port 8700. A leading colon leaves no host and is refused.
    const auto colon = value.rfind(':');
    const auto port =
        colon == std::string::npos ? std::nullopt : Number(value.substr(colon + 1), 0, 65535);
    if (!port || colon == 0) return "--listen needs HOST:PORT, got '" + value + "'";
    options.host = value.substr(0, colon);
    if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
        options.host = options.host.substr(1, options.host.size() - 2);
    options.port = *port;
    return std::nullopt;
}

// A flag with a number in a range; `known` tells whether the flag is one of them.
std::optional<std::string> SetNumber(const std::string& flag, const std::string& value,
                                     ServerOptions& options, bool& known) {
    struct Target {
        const char* flag;
        int low;
        int high;
        int* field;
    };
    const Target targets[] = {
        {"--workers", 1, 256, &options.pool.workers},
        {"--verify-seconds", 1, 3600, &options.pool.seconds},
        {"--verify-memory-mb", 0, 1 << 20, &options.pool.memoryMb},
        {"--runs-per-minute", 1, 1000000, &options.api.runsPerMinute},
        {"--runs-per-hour", 1, 1000000, &options.api.runsPerHour},
        {"--threads", 1, 4096, &options.api.threads},
    };
    for (const Target& target : targets) {
        if (flag != target.flag) continue;
        known = true;
        const auto number = Number(value, target.low, target.high);
        if (!number) {
            std::string problem = flag;
            problem += " needs a number " + std::to_string(target.low) + "..";
            problem += std::to_string(target.high) + ", got '" + value + "'";
            return problem;
        }
        *target.field = *number;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseServerOptions(const std::vector<std::string>& arguments,
                                              ServerOptions& options) {
    // hardware_concurrency may return 0, so at least one worker is kept.
    options.pool.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.pool.data = "data";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help") {
            options.help = true;
            continue;
        }
        // Every flag but --help takes the next argument as its value, and i steps past it.
        if (i + 1 >= arguments.size()) return "missing value after " + flag;
        const std::string& value = arguments[++i];
        bool known = false;
        if (auto problem = SetNumber(flag, value, options, known)) return problem;
        if (known) continue;
        // hide takes the following argument, the run or player, as its value, in the same way as a
        // flag.
        if (flag == "hide") {
            options.hide = value;
        } else if (flag == "--listen") {
            if (auto problem = SetListen(value, options)) return problem;
        } else if (flag == "--database") {
            options.database = value;
        } else if (flag == "--page") {
            options.api.page = value;
        } else if (flag == "--data") {
            options.pool.data = value;
        } else if (flag == "--allow-origin") {
            options.api.allowedOrigins.push_back(value);
        } else if (flag == "--trust-proxy") {
            options.api.trustedProxies.push_back(value);
        } else if (flag == "--verifier") {
            options.pool.program = value;
        } else {
            return "unknown argument '" + flag + "'";
        }
    }
    return std::nullopt;
}
