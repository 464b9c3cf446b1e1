// Timings the frame benchmarks collect: milliseconds since a point, and percentiles of a series.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

struct Stats {
    std::vector<double> values;
    double at(double q) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(q * double(values.size())))];
    }
};

inline double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
