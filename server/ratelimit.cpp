/*
 * Rate limits actions with one token bucket per key. A bucket is refilled lazily from the time
 * elapsed since its last update, so nothing runs in the background. rateTake consumes, rateAllows
 * only looks, and ratePrune makes room when the key table is full.
 */
#include "server/ratelimit.h"

#include <algorithm>
#include <chrono>

namespace {

double refilled(const RateLimiter& r, const RateLimiter::Bucket& b, double now) {
    // For example, capacity 10 over 60 seconds refills 1/6 token per second, so an empty bucket
    // has one token again after 6 seconds.
    const double rate = r.capacity / r.windowSeconds;
    return std::min<double>(r.capacity, b.tokens + (now - b.updated) * rate);
}

}  // namespace

RateLimiter makeLimiter(int capacity, double windowSeconds) {
    RateLimiter r;
    r.capacity = capacity;
    r.windowSeconds = windowSeconds;
    return r;
}

bool rateTake(RateLimiter& r, std::string_view key, double now) {
    if (r.capacity <= 0) return true;
    auto it = r.buckets.find(std::string(key));
    if (it == r.buckets.end()) {
        // The table is pruned only when full; if it is still full, the new key is refused.
        if (r.buckets.size() >= r.maxKeys) ratePrune(r, now);
        if (r.buckets.size() >= r.maxKeys) return false;
        // A new key starts with a full bucket, and one token is taken below.
        it = r.buckets.emplace(std::string(key), RateLimiter::Bucket{double(r.capacity), now}).first;
    }
    RateLimiter::Bucket& b = it->second;
    b.tokens = refilled(r, b, now);
    b.updated = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

bool rateAllows(const RateLimiter& r, std::string_view key, double now) {
    if (r.capacity <= 0) return true;
    auto it = r.buckets.find(std::string(key));
    // An unknown key would start full, so it is allowed whenever there is room for it.
    if (it == r.buckets.end()) return r.buckets.size() < r.maxKeys;
    return refilled(r, it->second, now) >= 1;
}

void ratePrune(RateLimiter& r, double now) {
    // A completely refilled bucket is indistinguishable from a new one, so dropping it loses no
    // state.
    std::erase_if(r.buckets, [&](const auto& kv) { return refilled(r, kv.second, now) >= r.capacity; });
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
