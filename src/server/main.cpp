// pokotan-server: the boards of the game's runs. Each run sent is verified by playing its replay
// in a pokotan-verifier process, then kept in SQLite or PostgreSQL; see api.h for what it
// answers, and the README for running it.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/api.h"
#include "server/board_store.h"
#include "server/database.h"
#include "server/options.h"

namespace {

// Lets the signal handler reach the server that is running.
Api* running = nullptr;

void StopOnSignal(int) {
    if (running) running->Stop();
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads /proc/self/exe, which Linux provides. When it cannot be read, the bare name is returned.
std::string BesideThisProgram(const char* name) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? name : (self.parent_path() / name).string();
}

// Exits with 1 when no run or player matched, and with 0 once something was hidden.
int Hide(BoardStore& store, const std::string& target) {
    const auto done = store.Hide(target, NowMs());
    if (!done) {
        std::fprintf(stderr, "pokotan-server: no run or player is %s\n", target.c_str());
        return 1;
    }
    std::printf("pokotan-server: %s\n", done->c_str());
    return 0;
}

int Serve(BoardStore& store, ServerOptions& options) {
    // When no verifier program is configured, the one in this program's folder is used.
    if (options.pool.program.empty()) options.pool.program = BesideThisProgram("pokotan-verifier");
    VerifierPool verifiers(options.pool);
    Api api(store, verifiers, options.api);
    const int port = api.Bind(options.host, options.port);
    if (port < 0) {
        std::fprintf(stderr, "pokotan-server: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    std::printf("pokotan-server: listening on http://%s:%d/ with %d verifiers\n",
                options.host.c_str(), port, options.pool.workers);
    std::fflush(stdout);
    // Set before the handlers are installed and cleared after Serve returns, so a signal only
    // stops a server that is running.
    running = &api;
    signal(SIGINT, StopOnSignal);
    signal(SIGTERM, StopOnSignal);
    api.Serve();
    running = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    // Bad options exit with 2 and print the usage; any error after that exits with 1.
    if (const auto problem = ParseServerOptions({argv + 1, argv + argc}, options)) {
        std::fprintf(stderr, "pokotan-server: %s\n%s", problem->c_str(), kServerUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kServerUsage, stdout);
        return 0;
    }
    try {
        const auto database = OpenDatabase(options.database);
        BoardStore store(*database);
        // Migration comes before both serving and hiding, so either one finds the current schema.
        store.Migrate(NowMs());
        return options.hide.empty() ? Serve(store, options) : Hide(store, options.hide);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pokotan-server: %s\n", error.what());
        return 1;
    }
}
