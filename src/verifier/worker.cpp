#include "verifier/worker.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "verifier/run_check.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited =
    false;  // the sanitizer's shadow memory is larger than any limit
#else
constexpr bool kAddressSpaceLimited = true;
#endif

bool ReadAll(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string AnswerOf(const Verdict& verdict) {
    if (!verdict.accepted) return "refused " + verdict.reason + "\n";
    return "accepted " + std::to_string(verdict.gameMode) + " " + std::to_string(verdict.result) +
           "\n";
}

// In the child: the limits, the check, its answer to the pipe.
[[noreturn]] void CheckAndExit(const std::vector<std::uint8_t>& replay, const CheckLimits& limits,
                               int answer) {
    const rlim_t seconds = static_cast<rlim_t>(limits.seconds);
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    if (limits.memoryBytes > 0 && kAddressSpaceLimited) {
        const rlimit memory{limits.memoryBytes, limits.memoryBytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    alarm(static_cast<unsigned>(limits.seconds) * 2 + 1);  // asleep or blocked: the wall clock
    const bool written = WriteAll(answer, AnswerOf(CheckRun(replay)));
    _exit(written ? 0 : 1);
}

}  // namespace

std::string CheckInChild(const std::vector<std::uint8_t>& replay, const CheckLimits& limits) {
    int answer[2];
    if (pipe(answer) != 0) return "refused the verifier cannot make a pipe\n";
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        CheckAndExit(replay, limits, answer[1]);
    }
    close(answer[1]);
    std::string line = child > 0 ? ReadToEnd(answer[0]) : "";
    close(answer[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return "refused the verifier cannot start a check\n";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !line.empty() && line.back() == '\n')
        return line;
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM)) {
        return "refused the replay took longer than " + std::to_string(limits.seconds) +
               " seconds to verify\n";
    }
    return "refused the replay made the verifier fail\n";
}

bool ServeChecks(int in, int out, const CheckLimits& limits) {
    for (;;) {
        unsigned char head[4];
        if (!ReadAll(in, head, sizeof head)) return true;  // the server closed the pipe
        const std::uint32_t size =
            head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
        if (size > kLargestRequest) return false;
        std::vector<std::uint8_t> replay(size);
        if (!ReadAll(in, replay.data(), size)) return false;
        if (!WriteAll(out, CheckInChild(replay, limits))) return false;
    }
}
