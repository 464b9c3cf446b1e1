/*
 * Collects trace lines in one buffer under a mutex; the atomic clock pointer doubles as the on
 * switch, so callers test it without locking.
 */
#include "base/startup_trace.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint64_t (*)()> gClock{nullptr};
std::mutex gLock;
std::string gLines;
constexpr size_t kMaxTraceBytes = 64 * 1024;  // a runaway caller cannot grow it without bound

}  // namespace

void traceEnable(uint64_t (*clockMs)()) { gClock = clockMs; }

bool traceEnabled() { return gClock.load() != nullptr; }

void traceStep(std::string_view name) {
    auto clock = gClock.load();
    if (!clock) return;
    std::string line = std::to_string(clock());
    line += ' ';
    line += name;
    line += '\n';
    std::lock_guard lk(gLock);
    // A line that would pass the cap is dropped whole; a shorter later one may still fit.
    if (gLines.size() + line.size() <= kMaxTraceBytes) gLines += line;
}

std::string traceText() {
    std::lock_guard lk(gLock);
    return gLines;
}
