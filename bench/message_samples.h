// Message texts for the text benchmarks: 10,000 typical chat messages (styles, links, mentions,
// emoji, quotes and code blocks) and hostile 4,000-character ones, one per repeated shape; and
// a directory of 1,000 users for the mentions.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "chat/utf16.h"
#include "state/client_state.h"

// Typical messages one at a time, always the same sequence: a benchmark that keeps only what
// the client keeps need not hold all 10,000 texts at once.
struct TypicalMessageMaker {
    std::mt19937 rng{7};
    std::uniform_int_distribution<size_t> word{0, 20}, length{3, 40};
    int n = 0;
    std::string next() {
        static const char* const words[] = {"meeting", "tomorrow", "at", "ten,", "**bring**", "the", "_notes_", "and",
                                            "coffee.", "`make test`", "||spoiler||", "https://example.org/page?id=7",
                                            "@user42", "@everyone", "~~old~~", "snake_case", "see", "you", "there",
                                            "\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"};
        static_assert(std::size(words) == 21);
        std::string text = n % 10 == 0 ? "> " : n % 25 == 0 ? "```\nint x = 1;\n" : "";
        for (size_t k = length(rng); k > 0; --k) text += std::string(words[word(rng)]) + (k % 12 == 0 ? "\n" : " ");
        if (n % 25 == 0) text += "\n```";
        ++n;
        return text;
    }
};

inline std::vector<std::u16string> typicalMessages() {
    TypicalMessageMaker maker;
    std::vector<std::u16string> out;
    for (int n = 0; n < 10000; ++n) out.push_back(utf8ToUtf16(maker.next()));
    return out;
}

inline std::vector<std::u16string> hostileMessages() {
    const char* shapes[] = {"*x ", "_x ", "`a", "||a", "**a ", "@nobodyknown ", "*a *b ", "http://a ", "x",
                            "\xF0\x9F\x98\x80", "\xF0\x9F\x91\xA8\xE2\x80\x8D", "\n- a"};
    std::vector<std::u16string> out;
    for (const char* shape : shapes) {
        std::string text;
        while (text.size() < 4000) text += shape;
        text.resize(4000);
        out.push_back(utf8ToUtf16(text));
    }
    return out;
}

inline void setUpBenchDirectory() {
    clientState = {};
    clientState.me.uid = 1;
    clientState.me.name = "me";
    for (int64_t id = 2; id < 1000; ++id) clientState.users[id].name = "user" + std::to_string(id);
    touchUserDirectory();
}

inline size_t utf16Bytes(const std::vector<std::u16string>& messages) {
    size_t bytes = 0;
    for (const auto& m : messages) bytes += m.size() * sizeof(char16_t);
    return bytes;
}
