// Message markup: blocks, inline styles, mentions, invite codes, previews and shortcodes.
#include "markup_fixture.h"
#include "state/records.h"

namespace {

// The kind letters are indexed by the numeric value of b.kind, so their order must follow that
// enum's values.
std::string describeBlocks(const std::string& content) {
    static const char* kinds[] = {"P", "C", "Q", "H1", "H2", "H3", "B"};
    std::string out;
    for (const MarkupBlock& b : splitBlocks(utf8ToUtf16(content))) {
        if (!out.empty()) out += " | ";
        out += std::string(kinds[static_cast<int>(b.kind)]) + ":" + utf16ToUtf8(b.text);
    }
    return out;
}

// Each row gives the content, the expected blocks joined by " | ", and the rule it checks as the
// failure message.
TEST(MarkupBlocks, LinesBecomeBlocks) {
    const struct { const char* what; const char* in; const char* out; } cases[] = {
        {"language word dropped", "```cpp\nint x;\n```", "C:int x;"},
        {"first line kept when it has a space", "```x y\nz\n```", "C:x y\nz"},
        {"unclosed fence is text", "```cpp\nint x;", "P:```cpp\nint x;"},
        {"one-line block drops the tail", "```a```b", "C:a"},
        {"text before the closing fence kept, after dropped", "```\nq\nend```tail", "C:q\nend"},
        {"empty block", "```\n```", "C:"},
        {"fence line without partner, then a closing one", "```a\n```b", "C:"},
        {"consecutive quotes join", "> a\n> b", "Q:a\nb"},
        {"an empty line splits quotes", "> a\n\n> b", "Q:a | P: | Q:b"},
        {"no space after > is text", ">a\n>", "P:>a\n>"},
        {"headings, longest marker first", "### h3\n## h2\n# h1\n#x", "H3:h3 | H2:h2 | H1:h1 | P:#x"},
        {"bullets each a block, paragraphs join", "- a\n* b\nc\nd", "B:a | B:b | P:c\nd"},
        {"trailing line feed keeps an empty line", "a\n", "P:a\n"},
        {"empty content", "", "P:"},
        {"quote, code, quote", "> q\n```\nx\n```\n> r", "Q:q | C:x | Q:r"},
        {"fenced text is not quoted or headed", "```\n> q\n# h\n```", "C:> q\n# h"},
    };
    for (const auto& c : cases) EXPECT_EQ(describeBlocks(c.in), c.out) << c.what;
}

// Each expected string uses describe's letters. For example, "||||x||": the first "||" has its
// partner too close, one "|" stays text, and "||" starting at the next unit pairs with the last
// two bars around "|x".
TEST_F(MarkupTest, InlineRules) {
    const struct { const char* what; const char* in; const char* out; } cases[] = {
        {"bold, plain, italic", "**bold** and *it*", "B:bold / : and  / I:it"},
        {"snake_case stays plain", "snake_case_name", ":snake_case_name"},
        {"underscore italic", "_word_", "I:word"},
        {"double underscore underlines", "__x__", "U:x"},
        {"strike", "~~s~~", "S:s"},
        {"stars around spaces stay", "a * b * c", ":a * b * c"},
        {"closing star before a letter", "*a*b", "I:a / :b"},
        {"closing underscore before a letter fails", "_a_b", ":_a_b"},
        {"escaped stars", "\\*not italic\\*", ":*not italic*"},
        {"backslash before a letter is text", "\\a", ":\\a"},
        {"inline code keeps markers", "`**raw**`", "C:**raw**"},
        {"adjacent backticks stay text", "``", ":``"},
        {"a backtick too close to its partner fails", "``x`", ":` / C:x"},
        {"spoilers count up", "||a|| and ||b||", "P0:a / : and  / P1:b"},
        {"lone spoiler marker is text", "a || b", ":a || b"},
        {"spoiler partner too close fails", "||||x||", ":| / P0:|x"},
        {"bold pairs with the nearest partner", "***a***", "B:*a / :*"},
        {"styles nest", "**bold _it_ end**", "B:bold  / BI:it / B: end"},
        {"spoiler nests styles", "||*a* b||", "IP0:a / P0: b"},
        {"link loses trailing ).", "see https://x.org/a).", ":see  / L:https://x.org/a->https://x.org/a / :)."},
        {"link inside a word", "xhttp://a.b", ":x / L:http://a.b->http://a.b"},
        {"link ends at < > and quote", "http://a<b", "L:http://a->http://a / :<b"},
        {"schemes are case-sensitive", "HTTP://a ftp://b", ":HTTP://a ftp://b"},
        {"link stops at the spoiler end", "||see http://a||", "P0:see  / PL0:http://a->http://a"},
        {"bare scheme is a link", "http://", "L:http://->http://"},
        {"mail address is no mention", "mail@host", ":mail@host"},
        {"mention keeps the period", "@Bob.", "M:@Bobby#7 / :."},
        {"first holder of a name wins", "hi @BOB", ":hi  / M:@Bobby#7"},
        {"own account name", "@ME_USER", "M:@Me#100"},
        {"dotted name, trailing dots cut", "@ann.lee...", "M:@Ann#12 / :..."},
        {"account name when no display name", "@nodisplay", "M:@nodisplay#15"},
        {"unknown name stays text", "@nobody", ":@nobody"},
        {"everyone", "@everyone hi", "M:@everyone#0 / : hi"},
        {"everyone is case-sensitive", "@Everyone", ":@Everyone"},
        {"bare at sign", "@ @", ":@ @"},
        {"mention at the start of a spoiler", "a||@bob||", ":a / PM0:@Bobby#7"},
        {"underscore italic at the start of a spoiler", "a||_x_||", ":a / IP0:x"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parseText(c.in)), c.out) << c.what;
}

// Block style Heading2 carries into the spoiler run as '2'. The second call continues numbering
// from the shared counter, giving P1, and leaves it at 2.
TEST_F(MarkupTest, InlineStartsFromTheBlockStyleAndSharesTheSpoilerCounter) {
    std::vector<MarkupRun> runs;
    int32_t counter = 0;
    parseInline(u"||a||", StyleHeading2, -1, counter, runs);
    parseInline(u"b ||c||", 0, -1, counter, runs);
    EXPECT_EQ(describe(runs), "2P0:a / :b  / P1:c");
    EXPECT_EQ(counter, 2);
}

// Columns: content, author, whether everyone counts, the replied message and its author, and the
// expected answer. The own name matches anywhere, even inside a word, but not when a letter, "_"
// or "." follows. "@everyone" matches in any case here, unlike in inline markup.
TEST_F(MarkupTest, MentionsMe) {
    const struct { const char* what; const char* content; int64_t author; bool ev; int64_t reply, replyAuthor; bool out; } cases[] = {
        {"own message never", "@me_user", 100, false, 0, 0, false},
        {"any letter case", "hi @ME_USER!", 7, false, 0, 0, true},
        {"at the end", "@me_user", 7, false, 0, 0, true},
        {"inside a word still counts", "x@me_user", 7, false, 0, 0, true},
        {"longer name", "@me_userx", 7, false, 0, 0, false},
        {"followed by underscore", "@me_user_x", 7, false, 0, 0, false},
        {"followed by period", "@me_user.x", 7, false, 0, 0, false},
        {"a later occurrence counts", "@me_userx @me_user", 7, false, 0, 0, true},
        {"everyone when allowed", "hey @Everyone", 7, true, 0, 0, true},
        {"everyone when not allowed", "hey @everyone", 7, false, 0, 0, false},
        {"reply to me", "thanks", 7, false, 55, 100, true},
        {"reply to someone else", "thanks", 7, false, 55, 9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentionsMe(c.content, c.author, c.ev, c.reply, c.replyAuthor), c.out) << c.what;

    // Without an own account name, neither the name nor everyone can match, yet a reply to a
    // message by uid 100 still does.
    clientState.me.name.clear();
    EXPECT_FALSE(mentionsMe("@everyone", 7, true, 0, 0)) << "no account name: no everyone";
    EXPECT_TRUE(mentionsMe("x", 7, false, 1, 100)) << "no account name: replies still count";
}

// The name index is kept across messages; it must follow the directory as records change it.
TEST_F(MarkupTest, MentionsFollowTheDirectory) {
    // Renaming user 7 through applyRecord leaves "BOB" (id 9) as the only holder of the name.
    // clearState drops the user table but keeps the own account.
    EXPECT_EQ(describe(parseText("@bob")), "M:@Bobby#7");
    applyRecord({{"k", "u"}, {"uid", "7"}, {"name", "robert"}, {"display", "Rob"}});
    EXPECT_EQ(describe(parseText("@bob")), "M:@Second Bob#9") << "the renamed user no longer holds the name";
    EXPECT_EQ(describe(parseText("@Robert")), "M:@Rob#7");
    applyRecord({{"k", "u"}, {"uid", "30"}, {"name", "zed"}});
    EXPECT_EQ(describe(parseText("@zed")), "M:@zed#30") << "a new user";
    clearState();
    EXPECT_EQ(describe(parseText("@zed")), ":@zed") << "cleared tables";
    EXPECT_EQ(describe(parseText("@me_user")), "M:@Me#100") << "the own account stays";
}

// The table shows the rules: exactly one space after "/invite", a code of at least 4 alphanumeric
// characters, cut at the first other character and at 32 characters. Only the first "/invite" is
// tried.
TEST(MarkupText, InviteCode) {
    const struct { const char* in; const char* out; } cases[] = {
        {"/invite ab1", ""},
        {"/invite abcd", "abcd"},
        {"/invite aB3dE7gH9k!", "aB3dE7gH9k"},
        {"join: /invite 0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuv"},
        {"/invite", ""},
        {"/invite  abcd", ""},
        {"/invite \xC3\xA9" "abcd", ""},
        {"/invite ab /invite abcd", ""},
        {"/inviteabcd", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(inviteCode(c.in), c.out) << c.in;
}

// Spoilers become "[spoiler]" and markers are dropped, including a lone "||". Lines join with
// single spaces, a leading "> " is removed but a mid-line ">" stays, and the ends are trimmed.
TEST(MarkupText, PlainPreview) {
    const struct { const char* in; const char* out; } cases[] = {
        {"> **hi**\n||x||", "hi [spoiler]"},
        {"||a|| ||b||", "[spoiler] [spoiler]"},
        {"||a||||", "[spoiler]"},
        {"a || b", "a  b"},
        {"__u__ ~~s~~ ~x _y *z* ***w***", "u s ~x _y z w"},
        {"`code`", "code"},
        {"a\n> b\nx > y", "a b x > y"},
        {"  *hi*  \n", "hi"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plainPreview(c.in), c.out) << c.in;
}

// A colon pairs with the next colon. When the name between them is unknown or empty, the closing
// colon opens the next try, as in "a:b:grinning:". After a match, scanning resumes past the
// closing colon, so ":heart:x:" leaves "x:".
TEST(MarkupText, ExpandShortcodes) {
    const std::string grinning = "\xF0\x9F\x98\x80", cross = "\xE2\x9D\x8C", heart = "\xE2\x9D\xA4\xEF\xB8\x8F";
    const struct { const char* what; std::string in, out; } cases[] = {
        {"known and unknown", ":grinning: and :nope:", grinning + " and :nope:"},
        {"one-letter name", ":x:", cross},
        {"two letters are not x", ":xy:", ":xy:"},
        {"empty name, then a code", "::grinning:", ":" + grinning},
        {"case-sensitive", ":Grinning:", ":Grinning:"},
        {"colon pairs with the next colon", "a:b:grinning:", "a:b" + grinning},
        {"continues after the closing colon", ":heart:x:", heart + "x:"},
        {"digit name", ":100:", "\xF0\x9F\x92\xAF"},
        {"unclosed", ":grinning", ":grinning"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandShortcodes(c.in), c.out) << c.what;
}

// A stray continuation byte and each byte of a cut-off sequence become U+FFFD one by one. An
// overlong form and an encoded surrogate each give a single U+FFFD for all three bytes.
TEST(MarkupText, Utf16ConversionReplacesMalformedInput) {
    const struct { const char* what; std::string in; std::u16string out; } cases[] = {
        {"ASCII and two-byte", "a\xC3\xA9", u"a\u00E9"},
        {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong form", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"lead byte then ASCII", "\xC3(", u"\uFFFD("},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.what;
    EXPECT_EQ(utf16ToUtf8(u"a\U0001F600\u00E9"), "a\xF0\x9F\x98\x80\xC3\xA9");
    // A lone high surrogate is written as the UTF-8 bytes of U+FFFD.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx") << "lone surrogate";
}

} // namespace
