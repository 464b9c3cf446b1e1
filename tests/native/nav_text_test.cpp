// The navigation's small text rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "chat/nav_text.h"

namespace {

// The cases pin the cut at byte 128 for each UTF-8 sequence length: a character that would end
// past byte 128 is dropped whole, so 127 'a' plus a 2-byte sequence gives 127 bytes rather than
// 128 with half a character. Whitespace is trimmed before the limit is applied, so the padded case
// keeps all 128 'b'.
TEST(NavText, CustomStatusIsCutAtAWholeCharacterWithin128Bytes) {
    // Two-, three- and four-byte UTF-8 sequences, one character each, used to place a character
    // just before, on or across byte 128.
    const std::string e2 = "\xC3\xA9", e3 = "\xE2\x82\xAC", e4 = "\xF0\x9F\x98\x80";
    const struct { const char* what; std::string in, out; } cases[] = {
        {"128 ASCII bytes stay", std::string(128, 'a'), std::string(128, 'a')},
        {"129 ASCII bytes lose one", std::string(129, 'a'), std::string(128, 'a')},
        {"2-byte character ending at 128 stays", std::string(126, 'a') + e2, std::string(126, 'a') + e2},
        {"2-byte character across 128 goes", std::string(127, 'a') + e2, std::string(127, 'a')},
        {"3-byte character across 128 (1 byte in)", std::string(127, 'a') + e3 + "z", std::string(127, 'a')},
        {"3-byte character across 128 (2 bytes in)", std::string(126, 'a') + e3, std::string(126, 'a')},
        {"4-byte character across 128 (3 bytes in)", std::string(125, 'a') + e4, std::string(125, 'a')},
        {"4-byte character across 128 (1 byte in)", std::string(127, 'a') + e4, std::string(127, 'a')},
        {"4-byte character ending at 128 stays", std::string(124, 'a') + e4, std::string(124, 'a') + e4},
        {"spaces around are trimmed first", "  " + std::string(128, 'b') + " \t", std::string(128, 'b')},
        {"empty", "", ""},
    };
    // The case's description is streamed into the failure message so a failing row can be told
    // apart.
    for (const auto& c : cases) EXPECT_EQ(customStatusText(c.in), c.out) << c.what;
}

// The limit is 200 UTF-16 units; past it the text is cut and "..." appended. A four-byte sequence
// is two units, so 198 'x' plus one ends at unit 200 and stays, while 199 'x' plus one would reach
// 201 and is dropped before the ellipsis. A byte that does not start a complete sequence counts as
// one unit, so of 199 'x' and two stray bytes only the first stray byte fits.
TEST(NavText, TopicTooltipCountsUtf16Units) {
    const std::string pair = "\xF0\x9F\x98\x80";  // one character, two units
    const std::string e3 = "\xE2\x82\xAC";       // one character, one unit
    const struct { const char* what; std::string in, out; } cases[] = {
        {"300 characters", std::string(300, 'x'), std::string(200, 'x') + "..."},
        {"exactly 200", std::string(200, 'x'), std::string(200, 'x')},
        {"201", std::string(201, 'x'), std::string(200, 'x') + "..."},
        {"3-byte characters count one each", [&] { std::string s; for (int i = 0; i < 200; ++i) s += e3; return s; }(),
         [&] { std::string s; for (int i = 0; i < 200; ++i) s += e3; return s; }()},
        {"a pair would straddle unit 200", std::string(199, 'x') + pair + "y", std::string(199, 'x') + "..."},
        {"a pair ending at unit 200", std::string(198, 'x') + pair, std::string(198, 'x') + pair},
        {"a pair ending at unit 200, more after", std::string(198, 'x') + pair + "y", std::string(198, 'x') + pair + "..."},
        {"stray bytes count one each", std::string(199, 'x') + "\x80\x80", std::string(199, 'x') + "\x80..."},
        {"a sequence cut short by the end", std::string(199, 'x') + "\xF0\x9F", std::string(199, 'x') + "\xF0..."},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(topicTooltip(c.in), c.out) << c.what;
}

// Only the text before the first line break is kept; a CR before the LF goes too, and " ..." marks
// that more followed, even when the first line is empty.
TEST(NavText, TopicFirstLine) {
    const struct { const char* in; const char* out; } cases[] = {
        {"Patch notes", "Patch notes"}, {"Rules\nNo spam", "Rules ..."}, {"Rules\r\nNo spam", "Rules ..."},
        {"\nhidden", " ..."}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(topicFirstLine(c.in), c.out) << c.in;
}

// The index is the id modulo 6 moved into 0..5, so -1 gives 5, -6 gives 0 and -7 gives 5. The
// INT64_MIN row computes its expectation with the same add-six-then-modulo formula, which stays
// within range for the most negative id.
TEST(NavText, AvatarColourIndexIsNeverNegative) {
    const struct { int64_t id; int index; } cases[] = {{0, 0}, {5, 5}, {6, 0}, {13, 1}, {-1, 5}, {-6, 0}, {-7, 5},
                                                      {INT64_MIN, int(((INT64_MIN % 6) + 6) % 6)}};
    for (const auto& c : cases) EXPECT_EQ(avatarColourIndex(c.id), c.index) << c.id;
}

// Only ids 1 and 2 have badges; zero, neighbours, a negative id and a large id all give nullptr.
// ASSERT_TRUE comes before each dereference so a missing badge ends the test instead of crashing
// it.
TEST(NavText, ServerBadgesAreTheTwoProfileBadges) {
    ASSERT_TRUE(serverBadge(1));
    EXPECT_STREQ(serverBadge(1)->name, "Founder of Parlenza");
    ASSERT_TRUE(serverBadge(2));
    EXPECT_STREQ(serverBadge(2)->name, "Early Tester");
    for (int64_t other : {int64_t(0), int64_t(3), int64_t(4), int64_t(-1), int64_t(1) << 40}) EXPECT_EQ(serverBadge(other), nullptr) << other;
}

// TZ is forced to UTC and tzset called so the local-time formatting gives fixed dates; INT64_MAX
// seconds has no representable year and yields an empty string.
TEST(NavText, CreatedDateInLocalTime) {
    const char* oldTz = std::getenv("TZ");
    // The value is copied because the pointer getenv returns may not survive the setenv calls
    // below.
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const struct { int64_t seconds; const char* text; } cases[] = {
        {0, "1 Jan 1970"},
        {1709251199, "29 Feb 2024"},  // 23:59:59
        {1709251200, "1 Mar 2024"},
        {1735689599, "31 Dec 2024"},
        {INT64_MAX, ""},  // no such year
    };
    for (const auto& c : cases) EXPECT_EQ(createdDateText(c.seconds), c.text) << c.seconds;
    ::setenv("TZ", "JST-9", 1);  // UTC+9: the evening of 29 Feb in UTC is 1 March there
    ::tzset();
    // 1709230000 is 21200 s before 1 Mar 2024 00:00 UTC, i.e. 18:06:40 on 29 Feb; nine hours later
    // in this zone it is 03:06:40 on 1 March.
    EXPECT_EQ(createdDateText(1709230000), "1 Mar 2024");
    // The previous TZ is put back, or removed if there was none, and tzset rerun so later tests
    // see the original zone.
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
