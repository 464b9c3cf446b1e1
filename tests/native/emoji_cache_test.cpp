// The bounded cache behind the emoji images: lookups refresh an entry, and beyond the bound
// the least recently used entry goes first.
#include <gtest/gtest.h>

#include <string>

#include "ui/emoji_cache.h"

namespace {

using Cache = LruCache<std::string, int>;

TEST(EmojiCache, EvictsTheLeastRecentlyUsedBeyondTheBound) {
    Cache c;
    c.capacity = 3;
    lruInsert(c, std::string("a"), 1);
    lruInsert(c, std::string("b"), 2);
    lruInsert(c, std::string("c"), 3);
    ASSERT_NE(lruFind(c, std::string("a")), nullptr);  // "a" is now the most recent; "b" the oldest
    lruInsert(c, std::string("d"), 4);
    EXPECT_EQ(lruFind(c, std::string("b")), nullptr);
    for (const char* k : {"a", "c", "d"}) EXPECT_NE(lruFind(c, std::string(k)), nullptr) << k;
    EXPECT_EQ(c.order.size(), 3u);
    EXPECT_EQ(c.index.size(), 3u);

    // Order now d, c, a (oldest "a"): two new keys push out "a" then "c".
    lruInsert(c, std::string("e"), 5);
    lruInsert(c, std::string("f"), 6);
    EXPECT_EQ(lruFind(c, std::string("a")), nullptr);
    EXPECT_EQ(lruFind(c, std::string("c")), nullptr);
    EXPECT_EQ(*lruFind(c, std::string("d")), 4);
}

TEST(EmojiCache, ReinsertingAKeyReplacesItsValueWithoutGrowing) {
    Cache c;
    c.capacity = 2;
    lruInsert(c, std::string("a"), 1);
    lruInsert(c, std::string("b"), 2);
    EXPECT_EQ(lruInsert(c, std::string("a"), 10), 10);  // "a" refreshed, so "b" is the oldest
    lruInsert(c, std::string("c"), 3);
    EXPECT_EQ(*lruFind(c, std::string("a")), 10);
    EXPECT_EQ(lruFind(c, std::string("b")), nullptr);
    EXPECT_EQ(c.order.size(), 2u);
}

TEST(EmojiCache, LoweringTheBoundDropsTheOldestAtOnce) {
    Cache c;
    for (int k = 0; k < 5; ++k) lruInsert(c, std::to_string(k), k);
    lruSetCapacity(c, 2);
    EXPECT_EQ(c.order.size(), 2u);
    EXPECT_EQ(c.index.size(), 2u);
    EXPECT_EQ(lruFind(c, std::string("2")), nullptr);
    EXPECT_NE(lruFind(c, std::string("3")), nullptr);
    EXPECT_NE(lruFind(c, std::string("4")), nullptr);
}

TEST(EmojiCache, AZeroBoundStillKeepsTheNewestEntry) {
    Cache c;
    c.capacity = 0;
    lruInsert(c, std::string("a"), 1);
    EXPECT_EQ(lruInsert(c, std::string("b"), 2), 2);
    EXPECT_EQ(lruFind(c, std::string("a")), nullptr);
    EXPECT_EQ(*lruFind(c, std::string("b")), 2);
}

}  // namespace
