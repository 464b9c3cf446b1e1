// Markup parsing throughput: typical chat messages and hostile 4,000-character ones.
#include "chat/markup.h"
#include "chat/mention_index.h"
#include "chat/utf16.h"
#include "state/client_state.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> typicalMessages() {
    const char* words[] = {"meeting", "tomorrow", "at", "ten,", "**bring**", "the", "_notes_", "and", "coffee.",
                           "`make test`", "||spoiler||", "https://example.org/page?id=7", "@user42", "@everyone",
                           "~~old~~", "snake_case", "see", "you", "there", ":)"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> word(0, std::size(words) - 1), length(3, 40);
    std::vector<std::u16string> out;
    for (int n = 0; n < 10000; ++n) {
        std::string text = n % 10 == 0 ? "> " : "";
        for (size_t k = length(rng); k > 0; --k) text += std::string(words[word(rng)]) + (k % 12 == 0 ? "\n" : " ");
        out.push_back(utf8ToUtf16(text));
    }
    return out;
}

std::vector<std::u16string> hostileMessages() {
    const char* shapes[] = {"*x ", "_x ", "`a", "||a", "**a ", "@nobodyknown ", "*a *b ", "http://a "};
    std::vector<std::u16string> out;
    for (const char* shape : shapes) {
        std::string text;
        while (text.size() < 4000) text += shape;
        text.resize(4000);
        out.push_back(utf8ToUtf16(text));
    }
    return out;
}

void setUpDirectory() {
    clientState = {};
    clientState.me.uid = 1;
    clientState.me.name = "me";
    for (int64_t id = 2; id < 1000; ++id) clientState.users[id] = User{.name = "user" + std::to_string(id)};
    touchUserDirectory();
}

void parseAll(benchmark::State& state, const std::vector<std::u16string>& messages) {
    setUpDirectory();
    size_t bytes = 0;
    for (const auto& m : messages) bytes += m.size() * sizeof(char16_t);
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
    static const auto messages = typicalMessages();
    parseAll(state, messages);
}
BENCHMARK(BM_TypicalMessages)->Unit(benchmark::kMillisecond);

void BM_Hostile4000(benchmark::State& state) {
    static const auto messages = hostileMessages();
    parseAll(state, messages);
}
BENCHMARK(BM_Hostile4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
