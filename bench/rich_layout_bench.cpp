// Parsing and laying out message text with the fixed-advance measurer at 1320 px: 10,000
// typical messages and hostile 4,000-character ones, in MB/s of UTF-16 text.
#include "bench/message_samples.h"
#include "chat/rich_text.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void layOutAll(benchmark::State& state, const std::vector<std::u16string>& messages) {
    setUpBenchDirectory();
    FixedMeasurer measurer;
    const size_t bytes = utf16Bytes(messages);
    for (auto _ : state) {
        for (const auto& m : messages) {
            auto layout = buildLayout(m, 1320, false, measurer);
            benchmark::DoNotOptimize(layout->height);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_LayoutTypical(benchmark::State& state) {
    static const auto messages = typicalMessages();
    layOutAll(state, messages);
}
BENCHMARK(BM_LayoutTypical)->Unit(benchmark::kMillisecond);

void BM_LayoutHostile4000(benchmark::State& state) {
    static const auto messages = hostileMessages();
    layOutAll(state, messages);
}
BENCHMARK(BM_LayoutHostile4000)->Unit(benchmark::kMillisecond);

// Each hostile shape alone, to see which one costs.
void BM_LayoutHostileShape(benchmark::State& state) {
    static const auto messages = hostileMessages();
    layOutAll(state, {messages[size_t(state.range(0))]});
}
BENCHMARK(BM_LayoutHostileShape)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
