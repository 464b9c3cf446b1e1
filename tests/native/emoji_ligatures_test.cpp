// Ligatures read from a small hand-made GSUB table: a plain ligature lookup with a two- and a
// three-glyph ligature on one first glyph, and one inside an extension lookup with a range
// coverage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/emoji_ligatures.h"

namespace {

std::string bytesOf(const std::vector<std::uint16_t>& words) {
    std::string out;
    for (std::uint16_t w : words) out += char(w >> 8), out += char(w & 0xFF);
    return out;
}

// Offsets are in bytes from the table each belongs to; the comments give word indices.
const std::vector<std::uint16_t> kGsub = {
    1, 0, 0, 0, 10,  // header: version, script and feature lists (unused), lookup list at 10
    2, 6, 48,        // w5 lookup list: lookups at 16 and 58
    4, 0, 1, 8,      // w8 lookup 0: ligatures, one subtable at 24
    1, 8, 1, 14,     // w12 subtable: coverage at 32, one set at 38
    1, 1, 10,        // w16 coverage: glyph 10
    2, 6, 12,        // w19 set: ligatures at 44 and 50
    100, 2, 11,      // w22 10 11 -> 100
    101, 3, 11, 12,  // w25 10 11 12 -> 101
    7, 0, 1, 8,      // w29 lookup 1: extension, subtable at 66
    1, 4, 0, 8,      // w33 extension of a ligature subtable at 74
    1, 8, 1, 18,     // w37 subtable: coverage at 82, one set at 92
    2, 1, 20, 20, 0, // w41 coverage: the range 20..20
    1, 4,            // w46 set: one ligature at 96
    200, 2, 21,      // w48 20 21 -> 200
};

TEST(EmojiLigatures, ReadsPlainAndExtensionLookups) {
    LigatureTable t;
    ASSERT_TRUE(readGsubLigatures(bytesOf(kGsub), t));
    ASSERT_EQ(t.byFirst.size(), 2u);
    ASSERT_EQ(t.byFirst[10].size(), 2u);
    EXPECT_EQ(t.byFirst[10][1].glyph, 101);
    EXPECT_EQ(t.byFirst[10][1].rest, (std::vector<std::uint16_t>{11, 12}));
    ASSERT_EQ(t.byFirst[20].size(), 1u);
    EXPECT_EQ(t.byFirst[20][0].glyph, 200);

    const struct {
        std::vector<std::uint16_t> in, want;
    } cases[] = {
        {{10, 11, 12}, {101}},             // the longest ligature wins
        {{10, 11, 13}, {100, 13}},
        {{10, 12}, {10, 12}},
        {{5, 20, 21, 10, 11}, {5, 200, 100}},
        {{10}, {10}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(applyLigatures(t, c.in), c.want) << c.in.size();
}

TEST(EmojiLigatures, TruncatedOrUnknownTablesAreRefused) {
    const std::string whole = bytesOf(kGsub);
    for (size_t cut : {size_t(0), size_t(9), size_t(40), whole.size() - 1}) {
        LigatureTable t;
        EXPECT_FALSE(readGsubLigatures(std::string_view(whole).substr(0, cut), t)) << cut;
    }
    std::vector<std::uint16_t> badCoverage = kGsub;
    badCoverage[16] = 3;  // no such coverage format
    LigatureTable t;
    EXPECT_FALSE(readGsubLigatures(bytesOf(badCoverage), t));
}

}  // namespace
