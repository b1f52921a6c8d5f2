// The verifiers: pokotan-verifier processes, one per core by default, each handed one replay at
// a time. The game's code never runs in the server's own process. A verifier that does not
// answer within its time, or dies, is killed and replaced, and its replay refused.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct PoolSettings {
    std::string program;  // pokotan-verifier
    std::string data;     // the game's data
    int workers = 1;
    int seconds = 10;  // processor time for one replay
    int memoryMb = 512;
};

struct Verification {
    bool accepted = false;
    int mode = 0;
    int result = 0;
    std::string reason;        // why not, in a sentence
    bool unavailable = false;  // not the replay's fault: no verifier could take it
};

class VerifierPool {
  public:
    explicit VerifierPool(PoolSettings settings);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Waits for a free verifier (at most `wait`), then plays the replay on it.
    Verification Verify(const std::vector<std::uint8_t>& replay,
                        std::chrono::milliseconds wait = std::chrono::seconds(30));
    // How many verifiers have been replaced since the start.
    int Replaced() const;

  private:
    struct Worker {
        pid_t pid = -1;
        int requests = -1;  // its standard input
        int answers = -1;   // its standard output
        bool busy = false;
    };
    void Start(Worker& worker);
    // Gently: its input closed, it may end by itself for a moment; then it is killed.
    void Stop(Worker& worker, bool gently);
    Verification Ask(Worker& worker, const std::vector<std::uint8_t>& replay);

    PoolSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> workers_;
    int replaced_ = 0;
};
