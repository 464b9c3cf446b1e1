// Markup parsing throughput: typical chat messages and hostile 4,000-character ones.
#include "bench/message_samples.h"
#include "chat/markup.h"
#include "chat/mention_index.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Every message is parsed from scratch with a fresh counter, run list and mention index, so no
// state carries over between messages or iterations; the user directory is set up before timing so
// mentions resolve against the 999 named users.
void parseAll(benchmark::State& state, const std::vector<std::u16string>& messages) {
    setUpBenchDirectory();
    const size_t bytes = utf16Bytes(messages);
    for (auto _ : state) {
        for (const auto& m : messages) {
            int32_t counter = 0;
            std::vector<MarkupRun> runs;
            MentionIndex mentions;
            for (const MarkupBlock& b : splitBlocks(m)) parseInline(b.text, 0, -1, counter, runs, mentions);
            benchmark::DoNotOptimize(runs.data());
        }
    }
    // Bytes of UTF-16 text per second, shown by the library as MB/s.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_TypicalMessages(benchmark::State& state) {
    // Static, so the 10,000 texts are built once per process rather than on each call the library
    // makes while it settles on an iteration count.
    static const auto messages = typicalMessages();
    parseAll(state, messages);
}
BENCHMARK(BM_TypicalMessages)->Unit(benchmark::kMillisecond);

void BM_Hostile4000(benchmark::State& state) {
    // Built once for the same reason; all of these messages are exactly 4,000 UTF-8 bytes before
    // conversion.
    static const auto messages = hostileMessages();
    parseAll(state, messages);
}
BENCHMARK(BM_Hostile4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
