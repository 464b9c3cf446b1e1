// Timings the frame benchmarks collect: milliseconds since a point, and percentiles of a series.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <vector>

struct Stats {
    std::vector<double> values;
    double at(double q) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(q * double(values.size())))];
    }
};

// CPU time of the calling thread in ms: per frame over a whole run it does not grow with the
// load of other programs on the machine, which wall-clock medians do.
inline double threadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](FILETIME f) { return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

inline double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
