// The built-in emoji table and its search.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chat/emoji_table.h"
#include "chat/utf16.h"
#include "ui/emoji_text.h"

namespace {

// Requires categories never to decrease and to stay within 0..7, so each category forms one
// contiguous run; the per-category counts must then equal the expected sizes, and every name must
// be unique.
TEST(EmojiTable, CategoriesInOrderWithTheirSizesAndUniqueNames) {
    const int sizes[8] = {85, 38, 54, 40, 32, 26, 46, 53};
    int counts[8] = {};
    int last = 0;
    std::set<std::string> names;
    for (const EmojiEntry& e : emojiTable) {
        ASSERT_GE(e.category, last) << e.name;
        ASSERT_LE(e.category, 7) << e.name;
        last = e.category;
        ++counts[e.category];
        EXPECT_TRUE(names.insert(e.name).second) << "duplicate " << e.name;
    }
    for (int c = 0; c < 8; ++c) EXPECT_EQ(counts[c], sizes[c]) << "category " << c;
    EXPECT_STREQ(emojiTable.front().name, "grinning");
    EXPECT_STREQ(emojiTable.back().name, "tm");
}

TEST(EmojiTable, EachEmojiIsOneWholeSequence) {
    auto oneSequence = [](const char* utf8) {
        const std::u16string s = utf8ToUtf16(utf8);
        // The empty check is needed because an empty string would otherwise pass, its length 0
        // matching a length of 0; otherwise the first sequence must cover the whole string.
        return !s.empty() && emojiLength(s, 0) == s.size();
    };
    for (const EmojiEntry& e : emojiTable) EXPECT_TRUE(oneSequence(e.emoji)) << e.name;
    // The category tab icons and the recent tab icon must also be single whole sequences.
    for (const char* tab : emojiCategoryTabs) EXPECT_TRUE(oneSequence(tab));
    EXPECT_TRUE(oneSequence(emojiRecentTab));
}

TEST(EmojiTable, TellingRows) {
    const struct { const char* name; std::u16string emoji; } rows[] = {
        {"grinning", u"\U0001F600"},       {"pinched", u"\U0001F90C"},     {"v", u"\u270C\uFE0F"},
        {"love_you", u"\U0001F91F"},       {"dino", u"\U0001F996"},        {"ghost_party", u"\U0001F383"},
        {"mouse_computer", u"\U0001F5B1\uFE0F"}, {"chart", u"\U0001F4C8"}, {"heart", u"\u2764\uFE0F"},
        {"100", u"\U0001F4AF"},            {"speech", u"\U0001F4AC"},      {"check", u"\u2705"},
        {"x", u"\u274C"},                  {"heavy_check", u"\u2714\uFE0F"}, {"ok", u"\U0001F197"},
        {"hash", u"#\uFE0F\u20E3"},        {"tm", u"\u2122\uFE0F"},
    };
    for (const auto& r : rows) {
        // The result is an index into emojiTable, or -1 when no entry has that name; the last two
        // checks show names are matched exactly, case included.
        const int i = findEmoji(r.name);
        ASSERT_GE(i, 0) << r.name;
        EXPECT_EQ(utf8ToUtf16(emojiTable[i].emoji), r.emoji) << r.name;
    }
    EXPECT_EQ(findEmoji("nope"), -1);
    EXPECT_EQ(findEmoji("Grinning"), -1);
}

TEST(EmojiTable, Search) {
    auto names = [](const std::string& query, int max) {
        std::string out;
        // Names are joined with single spaces so the expected strings also check the ranking
        // order.
        for (int i : searchEmoji(query, max)) out += std::string(out.empty() ? "" : " ") + emojiTable[i].name;
        return out;
    };
    EXPECT_EQ(names("heart", 4), "heart heart_eyes blue_heart two_hearts");
    EXPECT_EQ(names("HEART", 2), "heart heart_eyes") << "the query is lower-cased";
    EXPECT_EQ(names("cat", 3), "cat smiley_cat") << "start of name, then after an underscore";
    EXPECT_EQ(names("ee", 3), "bee tree beer") << "elsewhere: shorter names first, then table order";
    // A max of zero gives no results even when names match, while an empty query matches every
    // entry once the cap allows it.
    EXPECT_EQ(names("heart", 0), "");
    EXPECT_EQ(names("zzzz", 10), "");
    EXPECT_EQ(searchEmoji("", 1000).size(), emojiTable.size());
}

} // namespace
