// The parser against the plain reading of the inline rules (markup_reference.h), on the fuzz
// seeds and on generated text; and the work it does on hostile text, counted per character.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "chat/mention_index.h"
#include "markup_fixture.h"
#include "markup_reference.h"

namespace {

void expectSameRuns(const std::string& content) {
    std::vector<MarkupRun> fast, slow;
    int32_t fastCounter = 0, slowCounter = 0;
    MentionIndex mentions;  // one for the message, as the layout keeps it
    for (const MarkupBlock& b : splitBlocks(utf8ToUtf16(content))) {
        parseInline(b.text, 0, -1, fastCounter, fast, mentions);
        reference::parseInline(b.text, 0, -1, slowCounter, slow);
    }
    ASSERT_EQ(describe(fast), describe(slow)) << "content: " << content;
    ASSERT_EQ(fast, slow) << "content: " << content;
    ASSERT_EQ(fastCounter, slowCounter) << "content: " << content;
}

TEST_F(MarkupTest, AgreesWithTheReferenceOnTheFuzzSeeds) {
    const std::filesystem::path seeds = std::filesystem::path(PZ_SOURCE_DIR) / "tests/fuzz/corpus/markup";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        expectSameRuns(text.str());
        ++files;
    }
    EXPECT_GE(files, 4);
}

TEST_F(MarkupTest, AgreesWithTheReferenceOnGeneratedText) {
    // Pieces chosen to meet each other: markers, their near misses, names, link starts.
    const char* pieces[] = {"*", "**", "_", "__", "~", "~~", "|", "||", "`", "``", "\\", "\\*", " ", "  ", "\t",
                            "\n", "a", "b", "x_y", "1", ".", ")", "'", "@", "@bob", "@BOB.", "@ann.lee",
                            "@everyone", "@me_user", "@nobody", "http://", "https://a.b/c", "<", "\"",
                            "\xC3\xA9", "\xF0\x9F\x98\x80", "> ", "# ", "- ", "```", "h"};
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), length(0, 40);
    for (int n = 0; n < 20000; ++n) {
        std::string content;
        for (size_t k = length(rng); k > 0; --k) content += pieces[pick(rng)];
        expectSameRuns(content);
        if (HasFatalFailure()) return;
    }
}

TEST_F(MarkupTest, DeepNestingNeedsNoCallStack) {
    // Every "*x " opens an italic that closes in the run of stars at the end: nesting as deep as
    // the text is long.
    std::string nested;
    for (int k = 0; k < 60; ++k) nested += "*x ";
    expectSameRuns(nested + std::string(60, '*'));

    std::string deep;
    for (int k = 0; k < 20000; ++k) deep += "*x ";
    deep += std::string(20000, '*');
    const auto runs = parseText(deep);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().style, StyleItalic);
}

// Characters examined per character of input, for one hostile shape at one size.
double workPerChar(const std::string& unit, size_t size) {
    std::string text;
    while (text.size() < size) text += unit;
    markupWork = {};
    int32_t counter = 0;
    std::vector<MarkupRun> runs;
    const std::u16string wide = utf8ToUtf16(text);
    for (const MarkupBlock& b : splitBlocks(wide)) parseInline(b.text, 0, -1, counter, runs);
    plainPreview(text);
    return double(markupWork.examined) / double(text.size());
}

TEST_F(MarkupTest, WorkGrowsLinearlyOnHostileText) {
    const char* shapes[] = {"*x ", "_x ", "`a", "||a", "**a ", "~~a __b ", "@nobodyknown ", "@bob ",
                            "http://a ", "\\", "||a||", "```a\n", "> a\n", "*a *b "};
    for (const char* shape : shapes) {
        const double small = workPerChar(shape, 1024);
        std::cout << "[ work ] \"" << shape << "\":";
        double largest = 0;
        for (size_t size = 1024; size <= 16384; size *= 2) {
            const double perChar = workPerChar(shape, size);
            largest = std::max(largest, perChar);
            std::cout << " " << size << "->" << perChar;
        }
        std::cout << "\n";
        EXPECT_LE(largest, small * 1.25 + 1) << shape;
        EXPECT_LE(largest, 40) << shape;
    }
}

} // namespace
