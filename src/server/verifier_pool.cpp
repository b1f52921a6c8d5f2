#include "server/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace {

// What the verifier may take beyond its processor time: starting, the wall clock of a busy
// machine.
constexpr int kSpareSeconds = 5;
constexpr int kGentleStopMs = 2000;

Verification Refused(std::string reason) { return {false, 0, 0, std::move(reason), false}; }
Verification Unavailable(std::string reason) { return {false, 0, 0, std::move(reason), true}; }

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// One line from the verifier, or nothing when it does not come by the deadline.
bool ReadLine(int fd, std::chrono::steady_clock::time_point deadline, std::string& line) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        line.append(buffer, static_cast<std::size_t>(got));
        if (line.back() == '\n') return true;
    }
}

Verification Parse(const std::string& line) {
    const std::string text = line.substr(0, line.size() - 1);
    if (text.rfind("refused ", 0) == 0) return Refused(text.substr(8));
    int mode = -1;
    int result = -1;
    if (std::sscanf(text.c_str(), "accepted %d %d", &mode, &result) == 2 && mode >= 0 &&
        mode <= 3 && result >= 0) {
        return {true, mode, result, "", false};
    }
    return Refused("the verifier gave an answer the server does not know");
}

}  // namespace

VerifierPool::VerifierPool(PoolSettings settings) : settings_(std::move(settings)) {
    signal(SIGPIPE, SIG_IGN);  // a verifier that died is seen by its answer, not by a signal
    workers_.resize(static_cast<std::size_t>(std::max(settings_.workers, 1)));
    for (Worker& worker : workers_) Start(worker);
}

VerifierPool::~VerifierPool() {
    for (Worker& worker : workers_) Stop(worker, true);
}

void VerifierPool::Start(Worker& worker) {
    int requests[2];
    int answers[2];
    if (pipe2(requests, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    if (pipe2(answers, O_CLOEXEC) != 0) {
        close(requests[0]);
        close(requests[1]);
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], 0);
    posix_spawn_file_actions_adddup2(&actions, answers[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group, killed whole
    posix_spawnattr_setpgroup(&attributes, 0);
    const std::string seconds = std::to_string(settings_.seconds);
    const std::string memory = std::to_string(settings_.memoryMb);
    std::vector<std::string> arguments = {
        settings_.program, "--data", settings_.data, "--seconds", seconds, "--memory-mb", memory};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, settings_.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(requests[0]);
    close(answers[1]);
    if (spawned != 0) {
        close(requests[1]);
        close(answers[0]);
        throw std::runtime_error("cannot start the verifier " + settings_.program);
    }
    worker = {pid, requests[1], answers[0], false};
}

void VerifierPool::Stop(Worker& worker, bool gently) {
    if (worker.pid <= 0) return;
    close(worker.requests);  // an idle verifier ends at once, and cleans up after itself
    close(worker.answers);
    for (int waited = 0; gently && waited < kGentleStopMs; waited += 10) {
        if (waitpid(worker.pid, nullptr, WNOHANG) == worker.pid) {
            worker.pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(-worker.pid, SIGKILL);  // the verifier and the check it may be running
    waitpid(worker.pid, nullptr, 0);
    worker.pid = -1;
}

Verification VerifierPool::Ask(Worker& worker, const std::vector<std::uint8_t>& replay) {
    const auto size = static_cast<std::uint32_t>(replay.size());
    const std::uint8_t head[4] = {
        static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(2 * settings_.seconds + kSpareSeconds);
    std::string line;
    if (WriteAll(worker.requests, head, sizeof head) &&
        WriteAll(worker.requests, replay.data(), replay.size()) &&
        ReadLine(worker.answers, deadline, line)) {
        return Parse(line);
    }
    Stop(worker, false);
    {
        const std::lock_guard lock(mutex_);
        ++replaced_;
    }
    try {
        Start(worker);
    } catch (const std::exception&) {
        worker.pid = -1;  // tried again by the next replay that gets this verifier
    }
    return Refused("the replay stopped the verifier, which did not answer in time");
}

Verification VerifierPool::Verify(const std::vector<std::uint8_t>& replay,
                                  std::chrono::milliseconds wait) {
    Worker* worker = nullptr;
    {
        std::unique_lock lock(mutex_);
        const auto free = [&] {
            for (Worker& candidate : workers_) {
                if (!candidate.busy) {
                    worker = &candidate;
                    return true;
                }
            }
            return false;
        };
        if (!freed_.wait_for(lock, wait, free)) return Unavailable("every verifier is busy");
        worker->busy = true;
    }
    if (worker->pid <= 0) {
        try {
            Start(*worker);
        } catch (const std::exception&) {
        }
    }
    Verification verification =
        worker->pid > 0 ? Ask(*worker, replay) : Unavailable("the verifier cannot be started");
    {
        const std::lock_guard lock(mutex_);
        worker->busy = false;
    }
    freed_.notify_one();
    return verification;
}

int VerifierPool::Replaced() const {
    const std::lock_guard lock(mutex_);
    return replaced_;
}
