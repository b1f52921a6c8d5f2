// How many runs one address and one key may send: a bucket of tokens each, filled at a steady
// rate up to its size; a run takes a token, and none left means 429. Kept in this process's
// memory only (addresses are never stored), so each server behind a proxy counts its own.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    // `burst` tokens at most, one more every `every`.
    RateLimit(int burst, Clock::duration every);

    // Takes a token of `who`; false when none is left.
    bool Take(const std::string& who, Clock::time_point now = Clock::now());
    // Seconds until `who` has a token again (at least 1).
    int SecondsToWait(const std::string& who, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    Bucket& Filled(const std::string& who, Clock::time_point now);
    void ForgetFull(Clock::time_point now);

    double burst_;
    Clock::duration every_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point swept_{};
};
