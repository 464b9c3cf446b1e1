/*
 * Converts a GIF's stored frame delays into milliseconds and maps a playback time to a frame:
 * gifDelays builds the list, gifTotal sums it, and gifFrameAt reduces the time modulo that sum
 * before walking the list.
 */
#include "ui/gif_timing.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint32_t kDefaultDelayMs = 100;
constexpr uint32_t kShortestDelayMs = 20;
// Delays are kept where a sum of two frames still fits 32 bits.
constexpr uint64_t kLongestDelayMs = std::numeric_limits<uint32_t>::max() / 2;
}  // namespace

std::vector<uint32_t> gifDelays(const std::vector<uint32_t>& raw, uint32_t frames) {
    std::vector<uint32_t> delays(frames, kDefaultDelayMs);
    for (uint32_t i = 0; i < frames && i < raw.size(); ++i) {
        // The 64-bit product cannot overflow. Raw 5 gives 50 ms and is kept; raw 1 gives 10 ms,
        // which is under 20 ms, so the 100 ms default stays.
        const uint64_t ms = uint64_t(raw[i]) * 10;
        if (ms >= kShortestDelayMs) delays[i] = uint32_t(std::min<uint64_t>(ms, kLongestDelayMs));
    }
    return delays;
}

uint32_t gifTotal(const std::vector<uint32_t>& delays) {
    uint64_t total = 0;
    for (uint32_t d : delays) total += d;
    return total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(total);
}

uint32_t gifFrameAt(const std::vector<uint32_t>& delays, uint64_t t) {
    if (delays.empty()) return 0;
    const uint32_t total = gifTotal(delays);
    if (total == 0) return 0;
    // With delays {50, 100} (total 150), t = 170 becomes 20, which is below 50, so frame 0 is
    // returned.
    t %= total;
    for (uint32_t i = 0; i + 1 < delays.size(); ++i) {
        if (t < delays[i]) return i;
        t -= delays[i];
    }
    return uint32_t(delays.size() - 1);
}
