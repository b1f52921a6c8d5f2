/*
 * Keeps token buckets, one per sender string, in one map under one mutex. Filled refills a bucket
 * lazily from the time since it was last touched, capped at the burst. Take sweeps out full
 * buckets at most once a minute, refills, then spends one token. SecondsToWait only refills and
 * reads.
 */
#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace {

// Buckets are looked over at most this often, and the full ones forgotten.
constexpr auto kSweepEvery = std::chrono::minutes(1);

}  // namespace

RateLimit::RateLimit(int burst, Clock::duration every) : burst_(burst), every_(every) {}

RateLimit::Bucket& RateLimit::Filled(const std::string& who, Clock::time_point now) {
    auto [found, fresh] = buckets_.try_emplace(who, Bucket{burst_, now});
    Bucket& bucket = found->second;
    // A new bucket starts full. For example, with a burst of 6 and one token every 10 seconds, 25
    // seconds idle earns 2.5 tokens.
    if (!fresh && now > bucket.at) {
        const double earned =
            std::chrono::duration<double>(now - bucket.at) / std::chrono::duration<double>(every_);
        bucket.tokens = std::min(burst_, bucket.tokens + earned);
        bucket.at = now;
    }
    return bucket;
}

// A full bucket is the same as none: forgetting it keeps the memory to the active senders.
void RateLimit::ForgetFull(Clock::time_point now) {
    if (now - swept_ < kSweepEvery) return;
    swept_ = now;
    std::erase_if(buckets_, [&](auto& entry) {
        const double earned = std::chrono::duration<double>(now - entry.second.at) /
                              std::chrono::duration<double>(every_);
        return entry.second.tokens + earned >= burst_;
    });
}

bool RateLimit::Take(const std::string& who, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    ForgetFull(now);
    Bucket& bucket = Filled(who, now);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

int RateLimit::SecondsToWait(const std::string& who, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const Bucket& bucket = Filled(who, now);
    const double missing = std::max(0.0, 1 - bucket.tokens);
    // For example, 0.4 tokens left with one every 10 seconds leaves 0.6 missing, which is 6
    // seconds. The result is rounded up and never falls below 1.
    const double seconds = missing * std::chrono::duration<double>(every_).count();
    return std::max(1, static_cast<int>(std::ceil(seconds)));
}
