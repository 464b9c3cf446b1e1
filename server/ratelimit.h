// Token buckets by key (an address or an account): `capacity` actions at once, refilled at
// capacity per `windowSeconds`. The number of keys is bounded; when the table is full and
// nothing can be pruned, new keys are refused.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

struct RateLimiter {
    int capacity = 0;        // 0: no limit
    double windowSeconds = 60;
    size_t maxKeys = 100000;
    struct Bucket {
        double tokens = 0;
        double updated = 0;
    };
    std::unordered_map<std::string, Bucket> buckets;
};

RateLimiter makeLimiter(int capacity, double windowSeconds);

// True when `key` may act now; takes one token when it may.
bool rateTake(RateLimiter& r, std::string_view key, double now);
// True when `key` has a token left; takes nothing.
bool rateAllows(const RateLimiter& r, std::string_view key, double now);
// Drops keys whose buckets have refilled completely.
void ratePrune(RateLimiter& r, double now);

// Seconds on a monotonic clock, for the limiters.
double monotonicSeconds();
