// Layout of message text with the fixed-advance measurer (8 px a unit and 20 px lines for body
// text at 100 %), jumbo emoji, emoji tooltips and revealed spoiler keys.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "chat/rich_text.h"
#include "chat/spoiler_keys.h"
#include "chat/utf16.h"
#include "state/client_state.h"

namespace {

// One code point above U+FFFF, so it takes two UTF-16 units as a surrogate pair; the surrogate
// checks at 124-125 depend on emoji like this.
const std::u16string kSmile = u"\U0001F600";
// Three emoji joined by two zero-width joiners (U+200D), 8 UTF-16 units in all, which the layout
// must keep as one fragment.
const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
// Two regional indicator symbols that together form one flag, 4 UTF-16 units in all.
const std::u16string kFlag = u"\U0001F1EB\U0001F1F7";

struct RichLayoutTest : ::testing::Test {
    FixedMeasurer m;
    // Each test starts from a fresh global client state, with user 7 named "bob" and shown as
    // "Bobby", so "@bob" in a message resolves to uid 7 and is drawn as "@Bobby" (see 190-192).
    void SetUp() override {
        clientState = {};
        clientState.me.uid = 100;
        clientState.me.name = "me";
        clientState.users[7] = User{.name = "bob", .display = "Bobby"};
        touchUserDirectory();
    }
    // Clears the global state again so that no later test sees users left over from this one.
    void TearDown() override { clientState = {}; }
    // Always uses the fixture's measurer, so setting m.scale (as at 218) changes every layout
    // built after it; width defaults to 600 px and jumbo to off.
    std::shared_ptr<const RtLayout> lay(std::u16string_view text, int width = 600, bool jumbo = false) {
        return buildLayout(text, width, jumbo, m);
    }
    // Distance from a fragment's top to its baseline.
    int ascentOf(const Fragment& f) { return (f.style & StyleEmoji) ? f.emojiAscent : m.metrics(f.style).ascent; }
};

// Concatenates n copies of s; an n of zero or less gives an empty string.
std::u16string repeat(std::u16string_view s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A high surrogate lies in D800-DBFF and a low one in DC00-DFFF; a fragment that starts with a low
// unit or ends with a high unit has split a pair.
bool isHighUnit(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowUnit(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Each row is content, message kind and the expected jumbo verdict: whitespace between emoji is
// allowed, any letter blocks it, 27 emoji pass but 28 do not, a keycap sequence counts but a bare
// '#' does not, empty or blank text never qualifies, and only kind 0 can be jumbo.
TEST_F(RichLayoutTest, JumboDecision) {
    const struct {
        std::u16string content;
        int64_t kind;
        bool jumbo;
    } cases[] = {
        {kSmile + u" " + kSmile + u"  " + kSmile, 0, true},
        {kSmile + u" " + kSmile + u" " + kSmile + u"a", 0, false},
        {repeat(kSmile, 27), 0, true},
        {repeat(kSmile, 28), 0, false},
        {kFamily + u"\n" + kFlag, 0, true},
        {u"#\uFE0F\u20E3", 0, true},
        {u"#", 0, false},
        {u"", 0, false},
        {u"  \n ", 0, false},
        {kSmile, 1, false},
        {kSmile, 2, false},
    };
    // The content is printed as UTF-8 so a failing row can be identified in the test output.
    for (const auto& c : cases) EXPECT_EQ(isJumbo(c.kind, c.content), c.jumbo) << utf16ToUtf8(c.content);
}

TEST_F(RichLayoutTest, JumboEmojiAreLarge) {
    const auto big = lay(kSmile + u" " + kSmile + u" " + kSmile, 600, true);
    ASSERT_EQ(big->fragments.size(), 5u);  // emoji, space, emoji, space, emoji
    EXPECT_EQ(big->fragments[0].h, 44);
    EXPECT_EQ(big->fragments[0].w, 48);
    // The trailing " a" keeps this text from qualifying as jumbo, and jumbo is false here anyway.
    const auto small = lay(kSmile + u" " + kSmile + u" " + kSmile + u" a", 600, false);
    EXPECT_EQ(small->fragments[0].h, 22);
    EXPECT_EQ(small->fragments[0].w, 24);
    EXPECT_GT(big->height, small->height);
}

TEST_F(RichLayoutTest, EmojiSequencesAreOneFragment) {
    const struct {
        std::u16string text;
        bool emoji;
    } cases[] = {{kFamily, true}, {kFlag, true}, {u"#\uFE0F\u20E3", true}, {u"#", false},
                 {u"\U0001F44D\U0001F3FD", true}, {u"\u00A9", false}};
    // Every case must stay one fragment; the keycap and the skin-tone sequence get StyleEmoji,
    // while a bare '#' and U+00A9 without a variation selector stay plain text.
    for (const auto& c : cases) {
        const auto l = lay(c.text);
        ASSERT_EQ(l->fragments.size(), 1u) << utf16ToUtf8(c.text);
        EXPECT_EQ(l->fragments[0].text, c.text);
        EXPECT_EQ((l->fragments[0].style & StyleEmoji) != 0, c.emoji) << utf16ToUtf8(c.text);
    }
    // Text and emoji of one word become separate pieces.
    const auto mixed = lay(u"ok" + kFlag + u"go");
    ASSERT_EQ(mixed->fragments.size(), 3u);
    EXPECT_EQ(mixed->fragments[1].text, kFlag);
    // "ok" is 2 units at 8 px, so 16 px, and the flag box is 24 wide, so "go" starts at x = 40.
    EXPECT_EQ(mixed->fragments[2].x, 16 + 24);
}

// Lines of a layout: fragments grouped by y, in order.
std::vector<std::u16string> lineTexts(const RtLayout& l) {
    std::vector<std::u16string> lines;
    // Lines are cut wherever y changes between consecutive fragments, so the helper assumes the
    // fragments are ordered line by line. Fragments of one line that have different y values would
    // be split into separate entries.
    int y = INT_MIN;
    for (const Fragment& f : l.fragments) {
        if (lines.empty() || f.y != y) lines.emplace_back();
        y = f.y;
        lines.back() += f.text;
    }
    return lines;
}

TEST_F(RichLayoutTest, OverWideWordsAreCutBetweenGlyphs) {
    // At 8 px a unit, 300 x's are 2400 px, so a 200 px line holds 25 units and the word needs 12
    // lines. That is why at least 8 lines are expected.
    const std::u16string plain = repeat(u"x", 300);
    // Each repeat holds 17 units (2 + 2 + 8 + 1 + 4), so 30 repeats give 510 units. Both cuts
    // inside surrogate pairs and cuts inside emoji sequences are checked.
    const std::u16string mixed = repeat(u"ab\U0001D49C" + kFamily + u"c" + kFlag, 30);  // 300+ units
    for (const std::u16string& word : {plain, mixed}) {
        const auto l = lay(word, 200);
        const auto lines = lineTexts(*l);
        EXPECT_GE(lines.size(), 8u);
        std::u16string joined;
        for (const auto& line : lines) joined += line;
        // Rejoining the lines must give back the exact word, so cutting may neither drop nor
        // duplicate units.
        EXPECT_EQ(joined, word);
        for (const Fragment& f : l->fragments) {
            EXPECT_GE(f.x, 0);
            EXPECT_LE(f.x + f.w, 200);
            ASSERT_FALSE(f.text.empty());
            EXPECT_FALSE(isLowUnit(f.text.front())) << "cut inside a surrogate pair";
            EXPECT_FALSE(isHighUnit(f.text.back())) << "cut inside a surrogate pair";
            // Emoji fragments must be whole sequences, never a piece of a joined family or half a
            // flag.
            if (f.style & StyleEmoji) EXPECT_TRUE(f.text == kFamily || f.text == kFlag);
        }
    }
    // A word after text on the line moves to the next line when it fits there.
    const auto moved = lay(u"hello " + repeat(u"y", 20), 200);
    EXPECT_EQ(lineTexts(*moved), (std::vector<std::u16string>{u"hello ", repeat(u"y", 20)}));
}

TEST_F(RichLayoutTest, GlyphsWiderThanTheLineStillAdvance) {
    // At 3, 0 and negative widths nothing fits, yet each glyph still takes its own line, so layout
    // always makes progress. The space after "c" is not in any line.
    for (int width : {3, 0, -20}) {
        const auto l = lay(u"abc " + kSmile + u"\U0001D49C", width);
        EXPECT_EQ(lineTexts(*l), (std::vector<std::u16string>{u"a", u"b", u"c", kSmile, u"\U0001D49C"})) << width;
        EXPECT_GE(l->height, 0);
    }
    // Even at width 0 a code block keeps 40 px for text, which holds 5 units of 8 px, so "abcdef"
    // breaks after "abcde".
    const auto code = lay(u"```\nabcdef\n```", 0);
    EXPECT_EQ(lineTexts(*code), (std::vector<std::u16string>{u"abcde", u"f"}));
}

TEST_F(RichLayoutTest, CodeBlocksKeepFortyPixelsForText) {
    // At width 30 the code text still gets 40 px starting at x = 10. That fits 5 k's, so 12 k's
    // become 5 + 5 + 2, the blank line adds no fragment, and "end" follows.
    const auto narrow = lay(u"```\n" + repeat(u"k", 12) + u"\n\nend\n```", 30);
    ASSERT_EQ(narrow->codeBoxes.size(), 1u);
    EXPECT_EQ(lineTexts(*narrow), (std::vector<std::u16string>{u"kkkkk", u"kkkkk", u"kk", u"end"}));
    for (const Fragment& f : narrow->fragments) {
        EXPECT_EQ(f.x, 10);
        EXPECT_LE(f.w, 40);
        EXPECT_EQ(f.style, StyleCodeBlock);
    }
    // 10 above, four lines of 19 and an empty one, 10 below.
    EXPECT_EQ(narrow->codeBoxes[0], (Rect{0, 0, 30, 10 + 5 * 19 + 10}));
    const auto wide = lay(u"```\n" + repeat(u"k", 12) + u"\n```", 600);
    ASSERT_EQ(wide->fragments.size(), 1u);
    // With room to spare, 12 units at 8 px form one fragment 96 px wide.
    EXPECT_EQ(wide->fragments[0].w, 96);
}

TEST_F(RichLayoutTest, FragmentsOfALineShareABaseline) {
    const auto l = lay(u"# Big " + kSmile + u" `code` **b**\nplain *it* `c` " + kSmile + u" @bob", 600);
    std::map<int, std::vector<const Fragment*>> byLine;
    // Fragments are grouped by baseline (y plus ascent), not by y, because emoji and text of one
    // line have different tops.
    for (const Fragment& f : l->fragments) byLine[f.y + ascentOf(f)].push_back(&f);
    // Two lines, each with one baseline: the heading's and the paragraph's.
    ASSERT_EQ(byLine.size(), 2u);
    for (const auto& [baseline, frags] : byLine) EXPECT_GE(frags.size(), 5u) << baseline;
    // The emoji box is centred on the text of its line.
    for (const Fragment& f : l->fragments)
        if (f.style & StyleEmoji) {
            const FontMetrics fm = m.metrics(f.style & ~StyleEmoji);
            // 11 is half of the 22 px emoji box, so this puts the box's middle at the text's
            // middle, fm.ascent - fm.height / 2 below the baseline's top offset.
            EXPECT_EQ(f.emojiAscent, fm.ascent + 11 - fm.height / 2);
        }
}

TEST_F(RichLayoutTest, SpoilersLinksAndMentions) {
    const auto l = lay(u"||a|| ||b||\n> ||c||\n# x ||d||\nsee https://e.org/x and @bob @everyone");
    std::vector<int> spoilers;
    for (const Fragment& f : l->fragments)
        if (f.spoiler >= 0 && (spoilers.empty() || spoilers.back() != f.spoiler)) spoilers.push_back(f.spoiler);
    EXPECT_EQ(spoilers, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(l->links, std::vector<std::u16string>{u"https://e.org/x"});
    ASSERT_EQ(l->quoteBars.size(), 1u);
    EXPECT_EQ(l->quoteBars[0].width(), 3);
    int links = 0, bob = 0, everyone = 0;
    for (const Fragment& f : l->fragments) {
        // linkIndex 0 must appear on exactly one fragment, so the whole URL is laid out as a
        // single fragment.
        if (f.linkIndex == 0) {
            ++links;
            EXPECT_EQ(f.text, u"https://e.org/x");
        }
        if ((f.style & StyleMention) && f.mentionUid == 7) {
            ++bob;
            EXPECT_EQ(f.text, u"@Bobby");
        }
        // @everyone is marked as a mention with uid 0, separate from user mentions.
        if ((f.style & StyleMention) && f.mentionUid == 0) ++everyone;
    }
    EXPECT_EQ(links, 1);
    EXPECT_EQ(bob, 1);
    EXPECT_EQ(everyone, 1);
}

TEST_F(RichLayoutTest, BlockGapsAndHeights) {
    // A body line is 20 + 3; after the block 3 comes off again, then 6 before a heading, else 2.
    const auto heading = lay(u"a\n# H");
    ASSERT_EQ(heading->fragments.size(), 2u);
    EXPECT_EQ(heading->fragments[1].y, 26);
    EXPECT_EQ(heading->height, 26 + 29 + 2);
    const auto bullet = lay(u"a\n- b");
    ASSERT_EQ(bullet->fragments.size(), 3u);
    EXPECT_EQ(bullet->fragments[1].text, u"\u2022");
    // The bullet sits at x = 4 and its text at 18, and the item starts at 20 + 2 = 22 because a
    // list item is not a heading.
    EXPECT_EQ(bullet->fragments[1].x, 4);
    EXPECT_EQ(bullet->fragments[2].x, 18);
    EXPECT_EQ(bullet->fragments[2].y, 22);
    // White space never starts a line, also after the bullet; a blank line keeps its height.
    EXPECT_EQ(lay(u"-    b")->fragments[1].x, 18);
    EXPECT_EQ(lay(u"a\n\nb")->fragments[1].y, 46);
    // Empty text at any width, even negative, must not produce a negative height.
    for (int width : {-100, 0, 1, 600}) EXPECT_GE(lay(u"", width)->height, 0);
    // Scaled by 1.5: the gaps and the emoji box grow with the scale.
    m.scale = 1.5f;
    // Scaled 22 px gives 33.
    EXPECT_EQ(lay(kSmile)->fragments[0].h, 33);
    // 20 × 1.5 = 30 for the body line, the 3 becomes 5 (added and taken off again), and the 6 gap
    // becomes 9.
    EXPECT_EQ(lay(u"a\n# H")->fragments[1].y, 30 + 5 - 5 + 9);
}

TEST_F(RichLayoutTest, SpaceMergesIntoThePreviousFragmentOfTheSameStyle) {
    const auto l = lay(u"one two `a b` c");
    std::u16string joined;
    for (const Fragment& f : l->fragments) joined += f.text + u"|";
    // Only body-text spaces merge into the word before them ("one ", "two "); the space inside the
    // code span and the one after it stay separate fragments.
    EXPECT_EQ(joined, u"one |two |a| |b| |c|");
    ASSERT_GE(l->fragments.size(), 2u);
    EXPECT_EQ(l->fragments[0].text, u"one ");
    // "one " is 4 units at 8 px, so 32 px, and the next word starts exactly where it ends.
    EXPECT_EQ(l->fragments[0].w, 32);
    EXPECT_EQ(l->fragments[1].x, 32);
}

TEST(EmojiTooltip, ShortcodeOfTheBaseEmoji) {
    // The shortcode ignores a skin-tone modifier and a variation selector; a keycap sequence maps
    // to ":hash:", and the flag gets no tooltip (an empty string).
    EXPECT_EQ(emojiTooltip(u"\U0001F44D"), u":thumbsup:");
    EXPECT_EQ(emojiTooltip(u"\U0001F44D\U0001F3FD"), u":thumbsup:");
    EXPECT_EQ(emojiTooltip(u"\u2764\uFE0F"), u":heart:");
    EXPECT_EQ(emojiTooltip(u"\u2764"), u":heart:");
    EXPECT_EQ(emojiTooltip(u"#\uFE0F\u20E3"), u":hash:");
    EXPECT_EQ(emojiTooltip(u"\U0001F1EB\U0001F1F7"), u"");
}

TEST(SpoilerKeys, OneSpoilerOfOneMessage) {
    // revealedSpoilers is global, so it is cleared at the start and again at the end to keep the
    // tests independent.
    revealedSpoilers.clear();
    revealSpoiler({5, false, 1});
    EXPECT_TRUE(spoilerRevealed({5, false, 1}));
    EXPECT_FALSE(spoilerRevealed({5, false, 0}));
    // The attachment flag is part of the key, so revealing text spoiler 1 does not reveal
    // attachment 1 of the same message.
    EXPECT_FALSE(spoilerRevealed({5, true, 1}));   // an attachment of the same message
    EXPECT_FALSE(spoilerRevealed({6, false, 1}));
    // With a key packed as id << 8 | index, both 4 << 8 | 257 and 5 << 8 | 1 equal 1281; this key
    // must still count as distinct.
    EXPECT_FALSE(spoilerRevealed({4, false, 256 + 1}));  // what a shifted key would confuse
    // Ids and indices at their limits stay apart.
    revealSpoiler({INT64_MAX, false, INT32_MAX});
    EXPECT_TRUE(spoilerRevealed({INT64_MAX, false, INT32_MAX}));
    EXPECT_FALSE(spoilerRevealed({INT64_MAX, false, INT32_MAX - 1}));
    // The same collision test at the limits: (INT64_MAX >> 8) with index 255 must not match the
    // maximum id and index.
    EXPECT_FALSE(spoilerRevealed({INT64_MAX >> 8, false, 255}));
    // Only the two revealed keys are stored; none of the lookups added an entry.
    EXPECT_EQ(revealedSpoilers.size(), 2u);
    revealedSpoilers.clear();
}

}  // namespace
