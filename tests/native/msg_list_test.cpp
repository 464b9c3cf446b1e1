// The message list's geometry and choices: row heights and grouping, preview boxes, layouts
// kept across frames, the rows a scroll offset shows, anchoring, the older-page request, the
// toolbar and menu per role, pinned entries and invite cards.
#include "chat/message_hooks.h"
#include "chat/msg_list.h"
#include "chat/utf16.h"
#include "net/perm_bits.h"
#include "tests/native/nav_fixture.h"
#include "ui/units.h"

namespace {

// kChannel is the server's text channel, kDmChannel is the DM with kOther, and kOther is the peer
// user.
constexpr int64_t kChannel = 10, kDmChannel = 30, kOther = 7;
// kMinute is in milliseconds, and kStart is the base timestamp that every test offsets from.
constexpr int64_t kMinute = 60000, kStart = 1700000000000;

// Builds a Msg directly, without decoding a record. A reply gets its own author as the reply
// author, and no reply leaves the reply author at 0.
Msg message(int64_t id, int64_t author, int64_t ts, std::string content, int64_t kind = 0, int64_t reply = 0) {
    Msg m;
    m.id = id;
    m.author = author;
    m.ts = ts;
    m.kind = kind;
    m.reply = reply;
    m.replyAuthor = reply ? author : 0;
    m.content = std::move(content);
    return m;
}

// Every attachment gets the same fid; only the name, the image flag and the stated size vary.
Att attachment(std::string name, bool image, int w, int h) {
    Att a;
    a.fid = "f";
    a.name = std::move(name);
    a.image = image;
    a.w = w;
    a.h = h;
    return a;
}

// Server 1 with text channel 10 (the channel's own perms given per test), DM 30 with user 7.
struct MsgList : NavTest {
    // Measures text for the layouts. Expected heights are read back from each message's layout
    // instead of being hard-coded.
    FixedMeasurer measurer;
    // An 800 by 600 list at the origin, whose height is also the view height in the scrolling
    // tests.
    const Rect list{0, 0, 800, 600};

    // uiScale 1 makes design lengths equal pixels, so the expected sums can use them unchanged.
    // Both the own user and kOther are made members of server 1.
    void SetUp() override {
        NavTest::SetUp();
        uiScale = 1;
        clearMsgStores();
        clearListMemory();
        messageHooks = {};
        for (const auto& r : {guild(1, "Harbour"), StateTest::role(9, 1, 0, 0, true), channel(kChannel, 1), dm(kDmChannel, kOther),
                              user(kOther, "bob"), member(1, kMe), member(1, kOther)})
            applyRecord(r);
    }
    void TearDown() override {
        clearMsgStores();
        clearListMemory();
        messageHooks = {};
        uiScale = 1;
        NavTest::TearDown();
    }
    // Applies the channel record again, this time with its own perms.
    void channelPerms(int64_t perms) { applyRecord(with(channel(kChannel, 1), "perms", std::to_string(perms))); }
    // Gives the own member role 5, which carries the given permissions.
    void myRoles(int64_t perms) {
        applyRecord(StateTest::role(5, 1, perms, 3));
        applyRecord(member(1, kMe, "5"));
    }
    // Builds the layout at the text width of this list's geometry, then returns its height.
    int layoutHeight(Msg& m) {
        ensureLayout(m, listGeometry(list).textWidth, measurer);
        return m.layout->height;
    }
};

// A row that starts a group is 16 + 24 + text + 4 high, and a row that continues one is 6 + text.
// A reply start adds 22 more, and a notice is its text + 18. Message 6 starts a group right after
// the notice. The invite in message 7 adds a card of 104 to a continued row. Rows stack below a
// top area of 150, and the total adds 16 below the last row.
TEST_F(MsgList, RowHeightsFollowGroupingRepliesNoticesAndParts) {
    MsgStore& s = msgStore(kChannel);
    s.loaded = true;
    s.messages = {
        message(1, kOther, kStart, "first"),
        message(2, kOther, kStart + 6 * kMinute, "six minutes later groups"),
        message(3, kOther, kStart + 14 * kMinute, "eight minutes later starts a group"),
        message(4, kOther, kStart + 15 * kMinute, "a reply always starts one", 0, 3),
        message(5, kOther, kStart + 16 * kMinute, "joined", 1),
        message(6, kOther, kStart + 16 * kMinute, "after a notice"),
        message(7, kOther, kStart + 17 * kMinute, "see /invite abcd1234 for more"),
    };
    const ListView v = measureList(s, list, measurer, true);
    std::vector<int> text;
    for (Msg& m : s.messages) text.push_back(m.layout->height);
    const std::vector<int> expected{
        16 + 24 + text[0] + 4, 6 + text[1],           16 + 24 + text[2] + 4, 16 + 22 + 24 + text[3] + 4,
        text[4] + 18,          16 + 24 + text[5] + 4, 6 + text[6] + 104,
    };
    EXPECT_EQ(v.heights, expected);
    EXPECT_EQ(v.groupStarts, (std::vector<char>{1, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(v.topArea, 150);  // loaded, nothing older: the channel's start block
    int sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(v.tops[i], 150 + sum) << i;
        sum += expected[i];
    }
    EXPECT_EQ(v.total, 150 + sum + 16);

    s.more = true;
    // Older messages still on the server reserve 46 for the loading line, and a store not yet
    // loaded reserves nothing.
    EXPECT_EQ(measureList(s, list, measurer, true).topArea, 46);  // "Loading older messages..."
    s.more = s.loaded = false;
    EXPECT_EQ(measureList(s, list, measurer, true).topArea, 0);

    // Attachments (6 + each box + 8) and reactions (their height + 6) add to the content; a
    // notice keeps only its text and reactions.
    RowParts parts;
    // Worked example: text 30, then 6 + (320 + 8) + (64 + 8) for the two attachments, then 28 + 6
    // for the reactions.
    parts.layout = 30;
    parts.attachments = {320, 64};
    parts.reactions = 28;
    EXPECT_EQ(rowHeight(s.messages[0], true, parts), 16 + 24 + 30 + 6 + 328 + 72 + 34 + 4);
    EXPECT_EQ(rowHeight(s.messages[1], false, parts), 6 + 30 + 6 + 328 + 72 + 34);
    EXPECT_EQ(rowHeight(s.messages[4], true, parts), 30 + 18 + 34);
    // At 150 % every design length scales.
    uiScale = 1.5f;
    // Each design length is scaled on its own with px, so the total is the sum of the scaled
    // lengths.
    EXPECT_EQ(rowHeight(s.messages[3], true, RowParts{}), px(16) + px(22) + px(24) + px(4));
}

TEST_F(MsgList, PartsComeFromPreviewSizesAndTheHooks) {
    MsgStore& s = msgStore(kChannel);
    s.messages = {message(1, kOther, kStart, "")};
    s.messages[0].atts = {attachment("photo.JPG", true, 4000, 3000), attachment("notes.txt", false, 0, 0)};
    s.messages[0].reactions = {{"x", {kMe}}};
    ListView v = measureList(s, list, measurer, true);
    // No text, no reaction chips without their feature: 6 + (320 + 8) + (64 + 8).
    EXPECT_EQ(v.heights[0], 16 + 24 + 6 + 328 + 72 + 4);
    // An empty content builds no layout at all.
    EXPECT_FALSE(s.messages[0].layout);

    // The reaction hook returns 28 when it only measures (draw is false). The GIF hooks treat
    // content "gif" as a GIF with a box height of 150.
    messageHooks.reactionRow = [](const Msg&, int, int, int, bool draw, bool) { return draw ? -1 : 28; };
    messageHooks.isGifMessage = [](const Msg& m) { return m.content == "gif"; };
    messageHooks.gifBoxHeight = [](const Msg&, int) { return 150; };
    s.messages[0].atts.clear();
    s.messages.push_back(message(2, kOther, kStart, "gif"));
    v = measureList(s, list, measurer, true);
    EXPECT_EQ(v.heights[0], 16 + 24 + 28 + 6 + 4);
    EXPECT_EQ(v.heights[1], 6 + 154);  // only the GIF, its address not laid out
    EXPECT_FALSE(s.messages[1].layout);
}

// A picture is scaled to fit within 320 high and the text width, and is never enlarged beyond
// uiScale times its own size. For example, 4000 by 3000 at height 320 gives 4000 · 320 / 3000 ≈
// 426.7, which rounds to 427. An unknown size becomes 300 by 200. Anything that is not an image
// name becomes a file card 420 wide (at most the text width) and 64 high.
TEST_F(MsgList, PreviewSizes) {
    const struct {
        const char* what;
        float scale;
        int textWidth;
        Att att;
        PreviewSize size;
    } cases[] = {
        {"large photo in a wide list", 1, 1000, attachment("a.jpg", true, 4000, 3000), {427, 320}},
        {"unknown size", 1, 1000, attachment("a.png", true, 0, 0), {300, 200}},
        {"unknown size, narrow", 1, 250, attachment("a.png", true, 0, 0), {250, 200}},
        {"narrow list bounds the width", 1, 200, attachment("a.gif", true, 1000, 500), {200, 100}},
        {"tiny picture kept at least 40", 1, 1000, attachment("a.bmp", true, 10, 5), {40, 40}},
        {"never enlarged past the window scale", 2, 2000, attachment("a.jpeg", true, 100, 80), {200, 160}},
        {"image flag on a non-image name", 1, 1000, attachment("a.exe", true, 100, 80), {420, 64}},
        {"file card", 1, 1000, attachment("a.zip", false, 0, 0), {420, 64}},
        {"file card, narrow", 1, 300, attachment("a.zip", false, 0, 0), {300, 64}},
    };
    for (const auto& c : cases) {
        uiScale = c.scale;
        const PreviewSize p = previewSize(c.att, c.textWidth);
        EXPECT_EQ(p.width, c.size.width) << c.what;
        EXPECT_EQ(p.height, c.size.height) << c.what;
    }
}

// Text layouts are cached per message and per text width, and layoutsBuilt counts every build.
TEST_F(MsgList, LayoutsAreBuiltOncePerWidthAndAfterAnEdit) {
    MsgStore& s = msgStore(kChannel);
    for (int64_t i = 1; i <= 50; ++i) s.messages.push_back(message(i, kOther, kStart + i, "message " + std::to_string(i)));
    measureList(s, list, measurer, true);
    const uint64_t built = layoutsBuilt;
    for (int frame = 0; frame < 20; ++frame) {
        const ListView v = measureList(s, list, measurer, true);
        visibleRows(v, list.height(), float(frame * 90));
    }
    EXPECT_EQ(layoutsBuilt, built);  // scrolling builds nothing

    s.messages[7].layout.reset();  // replaced by an edit
    measureList(s, list, measurer, true);
    // Only the message whose layout was reset is built again.
    EXPECT_EQ(layoutsBuilt, built + 1);
    measureList(s, Rect{0, 0, 700, 600}, measurer, true);  // a narrower window: every text again
    // The 50 messages are built again, and together with the one before that makes 51. The text
    // width is the list width minus 72 and 24.
    EXPECT_EQ(layoutsBuilt, built + 51);
    EXPECT_EQ(s.messages[0].layoutWidth, 700 - 72 - 24);
    // 150 - 96 = 54 is below 80, so the width is raised to 80. textX is the left edge, 100, plus
    // 72.
    EXPECT_EQ(listGeometry(Rect{100, 0, 150, 10}).textWidth, 80);  // never below 80
    EXPECT_EQ(listGeometry(Rect{100, 0, 150, 10}).textX, 172);
}

// Only the kLayoutChannels channels held most recently keep their layouts; the ones held before
// them lose theirs.
TEST_F(MsgList, OnlyTheChannelsShownLastKeepTheirLayouts) {
    // Channels 101.. shown one after another: the first ones shown lose their layouts, the
    // last few keep them; showing one again keeps it without rebuilding anything.
    const int shown = int(kLayoutChannels) + 2;
    for (int c = 0; c < shown; ++c) {
        MsgStore& s = msgStore(101 + c);
        for (int64_t i = 1; i <= 5; ++i) s.messages.push_back(message(c * 10 + i, kOther, kStart + i, "text"));
        holdLayoutsFor(101 + c);
        measureList(s, list, measurer, true);
    }
    // The first message's layout stands for the whole channel, since all of a channel's messages
    // are measured together.
    const auto laidOut = [](int64_t cid) { return msgStore(cid).messages.front().layout != nullptr; };
    for (int c = 0; c < shown; ++c) EXPECT_EQ(laidOut(101 + c), c >= shown - int(kLayoutChannels)) << "channel " << 101 + c;
    const uint64_t built = layoutsBuilt;
    holdLayoutsFor(101 + shown - 1);
    holdLayoutsFor(101 + shown - 2);
    EXPECT_TRUE(laidOut(101 + shown - 2));
    EXPECT_EQ(layoutsBuilt, built);
}

// The offset counts up from the bottom, so the view's top in content coordinates is total − 300 −
// offset = 766 − offset. At 16 that is 750, the top of row 7. At 17 it is 749, inside row 6. At
// 766 the view covers 0 to 300 and shows rows 0 to 2. last is exclusive.
TEST_F(MsgList, VisibleRowsForAnOffsetFromTheBottom) {
    // Ten rows of 100 under a 50 top area: content 50 + 1000 + 16 = 1066 in a 300 view.
    ListView v;
    v.topArea = 50;
    for (int i = 0; i < 10; ++i) {
        v.tops.push_back(50 + i * 100);
        v.heights.push_back(100);
    }
    v.total = 1066;
    const struct {
        float offset;
        size_t first, last;
    } cases[] = {
        {0, 7, 10},    // the newest at the bottom: content from 1066 - 300 = 766 on
        {16, 7, 10},   // row 7 exactly at the top
        {17, 6, 10},   // one pixel of row 6
        {766, 0, 3},   // the top: the start area and rows 0..2
        {716, 0, 3},
    };
    for (const auto& c : cases) {
        const RowRange r = visibleRows(v, 300, c.offset);
        EXPECT_EQ(r.first, c.first) << c.offset;
        EXPECT_EQ(r.last, c.last) << c.offset;
    }
    EXPECT_EQ(maxListOffset(v, 300), 766);
    // Shorter than the view: the rows sit at its bottom, all shown.
    v.total = 400;
    // Content of 400 in a view of 600 starts 200 down from the top.
    EXPECT_EQ(contentTop(v, 600, 0), 200);
    EXPECT_EQ(visibleRows(v, 600, 0).first, 0u);
    EXPECT_EQ(maxListOffset(v, 600), 0);
    // Empty list.
    const RowRange none = visibleRows(ListView{}, 300, 0);
    EXPECT_EQ(none.first, none.last);
}

// This runs once at the bottom and once scrolled up by 400. Row 10's screen position is compared
// before and after two live messages are added.
TEST_F(MsgList, LiveMessagesKeepAScrolledUpViewStillAndPushAtTheBottom) {
    MsgStore& s = msgStore(kChannel);
    s.loaded = true;
    for (int64_t i = 1; i <= 30; ++i) s.messages.push_back(message(i, i % 2 ? kOther : kMe, kStart + i * kMinute, "line"));
    for (const float offset : {0.0f, 400.0f}) {
        clearListMemory();
        s.messages.resize(30);
        ListView before = measureList(s, list, measurer, true);
        EXPECT_EQ(anchorShift(kChannel, s, before, offset), 0);  // the first paint of the channel
        const int row10 = contentTop(before, list.height(), offset) + before.tops[10];

        // Two live messages, one of which continues the other's group.
        s.messages.push_back(message(31, kOther, kStart + 40 * kMinute, "new"));
        s.messages.push_back(message(32, kOther, kStart + 41 * kMinute, "newer, longer text that takes more room"));
        // The anchor is set only in the scrolled-up run, as a live message would set it.
        s.anchor = offset > 0;
        const ListView after = measureList(s, list, measurer, true);
        const int shift = anchorShift(kChannel, s, after, offset);
        EXPECT_FALSE(s.anchor);
        // anchorShift consumes the anchor and records the new content height, so the next call
        // sees no growth.
        EXPECT_EQ(s.contentHeight, after.total);
        if (offset == 0) {
            EXPECT_EQ(shift, 0);  // at the bottom the new messages push the list up
            EXPECT_EQ(contentTop(after, list.height(), 0) + after.tops[10], row10 - (after.total - before.total));
        } else {
            EXPECT_EQ(shift, after.total - before.total);
            EXPECT_EQ(contentTop(after, list.height(), offset + float(shift)) + after.tops[10], row10);
        }
        // Nothing new: nothing moves.
        EXPECT_EQ(anchorShift(kChannel, s, after, offset + float(shift)), 0);
    }
}

// A request goes out once the offset is within 300 of the top: top − 301 is too far and top − 300
// is near enough. A pending request blocks new ones until 5000 ms after it was made.
TEST_F(MsgList, OlderPageIsAskedForOnceNearTheTopUntilAnswerOrFiveSeconds) {
    MsgStore& s = msgStore(kChannel);
    s.loaded = true;
    s.more = true;
    for (int64_t i = 100; i < 150; ++i) s.messages.push_back(message(i, kOther, kStart + i * kMinute, "line"));
    const ListView v = measureList(s, list, measurer, true);
    const float top = maxListOffset(v, list.height());
    ASSERT_GT(top, 600);
    int64_t now = 1000000;
    EXPECT_FALSE(requestOlderIfNear(kChannel, s, v, list.height(), top - 301, now));  // not yet near
    EXPECT_TRUE(requestOlderIfNear(kChannel, s, v, list.height(), top - 300, now));
    EXPECT_TRUE(s.requesting);
    for (int frame = 1; frame < 100; ++frame)  // more frames at the top while the answer is out
        EXPECT_FALSE(requestOlderIfNear(kChannel, s, v, list.height(), top, now + frame * 16));
    EXPECT_FALSE(requestOlderIfNear(kChannel, s, v, list.height(), top, now + 4999));
    EXPECT_TRUE(requestOlderIfNear(kChannel, s, v, list.height(), top, now + 5000));  // no answer in 5 s

    // The answer came: asking again is allowed at once; nothing older on the server ends it.
    s.requesting = false;
    EXPECT_TRUE(requestOlderIfNear(kChannel, s, v, list.height(), top, now + 5016));
    s.requesting = false;
    s.more = false;
    EXPECT_FALSE(requestOlderIfNear(kChannel, s, v, list.height(), top, now + 5032));
}

// Each button or item is written as its text with "!" in front for a dangerous one, and the
// entries are joined with "|".
TEST_F(MsgList, ToolbarAndMenuPerRole) {
    Msg mine = message(1, kMe, kStart, "hello");
    Msg theirs = message(2, kOther, kStart, "hi");
    Msg pinned = message(3, kOther, kStart, "");
    pinned.pinned = true;
    pinned.atts = {attachment("a-very-long-file-name-indeed-yes.png", true, 0, 0), attachment("short.txt", false, 0, 0)};
    Msg notice = message(4, kMe, kStart, "joined", 1);

    auto toolbar = [](const Msg& m, const MessageRights& r) {
        std::string out;
        for (const ToolbarButton& b : toolbarButtons(m, r)) out += std::string(out.empty() ? "" : "|") + (b.danger ? "!" : "") + b.tip;
        return out;
    };
    auto menu = [](const Msg& m, const MessageRights& r, bool withSave) {
        std::string out;
        for (const MsgMenuItem& i : messageMenuItems(m, r, withSave)) out += (out.empty() ? "" : "|") + std::string(i.danger ? "!" : "") + i.label;
        return out;
    };
    struct Case {
        const char* what;
        int64_t channelPerms, rolePerms;
        const Msg* m;
        int64_t channel;
        bool withSave;
        const char* toolbar;
        const char* menu;
    };
    // The own user's roles and the channel's perms vary per case. Long attachment names in save
    // items are cut short with "...".
    const Case cases[] = {
        {"own message, may react", PermAddReactions, 0, &mine, kChannel, false, "Reply|Add reaction|More|Edit|!Delete",
         "Reply|Copy text|Add reaction|Edit message|!Delete message"},
        {"someone else's, plain member", 0, 0, &theirs, kChannel, false, "Reply|More", "Reply|Copy text"},
        {"someone else's, manager", 0, PermManageMessages, &theirs, kChannel, false, "Reply|More|!Delete",
         "Reply|Copy text|Pin message|!Delete message"},
        {"pinned with files, manager", 0, PermManageMessages, &pinned, kChannel, true, "Reply|More|!Delete",
         "Reply|Unpin message|Save a-very-long-file-name-in...|Save short.txt|!Delete message"},
        {"files without their feature", 0, PermManageMessages, &pinned, kChannel, false, "Reply|More|!Delete",
         "Reply|Unpin message|!Delete message"},
        {"own join notice", 0, 0, &notice, kChannel, false, "Reply|More|!Delete", "Reply|Copy text|!Delete message"},
        {"DM, the peer's", 0, 0, &theirs, kDmChannel, false, "Reply|Add reaction|More",
         "Reply|Copy text|Add reaction|Pin message"},
        {"DM, own", 0, 0, &mine, kDmChannel, false, "Reply|Add reaction|More|Edit|!Delete",
         "Reply|Copy text|Add reaction|Edit message|Pin message|!Delete message"},
    };
    for (const Case& c : cases) {
        channelPerms(c.channelPerms);
        myRoles(c.rolePerms);
        const MessageRights r = messageRights(*c.m, c.channel);
        EXPECT_EQ(toolbar(*c.m, r), c.toolbar) << c.what;
        EXPECT_EQ(menu(*c.m, r, c.withSave), c.menu) << c.what;
    }
    // Manage messages in a DM does not exist, whatever the roles elsewhere.
    myRoles(PermManageMessages);
    EXPECT_FALSE(messageRights(theirs, kDmChannel).mayManage);
    // Save rows name their attachment.
    const auto items = messageMenuItems(pinned, messageRights(pinned, kChannel), true);
    EXPECT_EQ(items[2].attachment, 0);
    EXPECT_EQ(items[3].attachment, 1);
}

// Up to 300 characters are kept whole. Anything longer becomes its first 75 characters and "...",
// counted in characters, so the accented text keeps 150 bytes. A message with only attachments
// gives their count, and any "||" marker replaces the text with the spoiler notice, even a lone
// one after 301 characters.
TEST_F(MsgList, PinnedEntryTexts) {
    const std::string longText(301, 'a');
    const std::string accented = [] {
        std::string s;
        for (int i = 0; i < 301; ++i) s += "\xC3\xA9";  // 301 two-byte characters
        return s;
    }();
    Msg files = message(1, kOther, kStart, "");
    files.atts = {attachment("a.png", true, 0, 0), attachment("b.txt", false, 0, 0)};
    Msg spoilerFile = files;
    spoilerFile.content = "look ||here||";
    const struct {
        const char* what;
        Msg m;
        std::string text;
    } cases[] = {
        {"plain", message(1, kOther, kStart, "hello"), "hello"},
        {"exactly 300", message(1, kOther, kStart, std::string(300, 'b')), std::string(300, 'b')},
        {"301 characters", message(1, kOther, kStart, longText), std::string(75, 'a') + "..."},
        {"cut by characters, not bytes", message(1, kOther, kStart, accented), accented.substr(0, 150) + "..."},
        {"attachments only", files, "[2 attachment(s)]"},
        {"a spoiler", spoilerFile, "(contains a spoiler)"},
        {"a long spoiler", message(1, kOther, kStart, longText + "||"), "(contains a spoiler)"},
        {"nothing", message(1, kOther, kStart, ""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pinEntryText(c.m), c.text) << c.what;
}

// Guild 42 is put in the client's list so that an invite naming it counts as joined.
TEST_F(MsgList, InviteCardLines) {
    applyRecord(guild(42, "Known"));
    auto answered = [](Pkt::Record r) {
        InviteCacheEntry e;
        e.state = 2;
        e.info = std::move(r);
        return e;
    };
    InviteCacheEntry asked;
    asked.state = 1;
    const InviteCacheEntry bad = answered({{"code", "abcd"}, {"bad", "1"}});
    const InviteCacheEntry many = answered(
        {{"code", "abcd"}, {"name", "Harbour"}, {"online", "3"}, {"members", "12"}, {"gid", "5"}, {"icon", "f1"}, {"badge", "2"}});
    const InviteCacheEntry one = answered({{"code", "abcd"}, {"name", "Solo"}, {"online", "0"}, {"members", "1"}, {"joined", "1"}});
    const InviteCacheEntry inList = answered({{"code", "abcd"}, {"name", "Known"}, {"members", "2"}, {"gid", "42"}});

    // No cache entry, and an entry still being asked, both show as waiting.
    EXPECT_EQ(inviteCardView(nullptr).state, InviteCardView::Waiting);
    EXPECT_EQ(inviteCardView(&asked).state, InviteCardView::Waiting);
    EXPECT_EQ(inviteCardView(&bad).state, InviteCardView::Bad);
    const InviteCardView m = inviteCardView(&many);
    EXPECT_EQ(m.state, InviteCardView::Ready);
    EXPECT_EQ(m.name, "Harbour");
    EXPECT_EQ(m.online, "3 online");
    EXPECT_EQ(m.members, "12 members");
    EXPECT_EQ(m.icon, "f1");
    EXPECT_EQ(m.badge, 2);
    EXPECT_FALSE(m.joined);
    const InviteCardView o = inviteCardView(&one);
    EXPECT_EQ(o.online, "0 online");
    // A count of 1 is written in the singular.
    EXPECT_EQ(o.members, "1 member");
    EXPECT_TRUE(o.joined);                        // the server says so
    EXPECT_TRUE(inviteCardView(&inList).joined);  // already in the client's list
}

// A server channel uses its channel name and a DM uses the peer's user name. An unknown channel id
// gives an empty title.
TEST_F(MsgList, ChannelStartTexts) {
    EXPECT_EQ(channelStartTitle(kChannel), "Welcome to #c10");
    EXPECT_EQ(channelStartLine(kChannel), "This is the start of the #c10 channel.");
    EXPECT_EQ(channelStartTitle(kDmChannel), "bob");
    EXPECT_EQ(channelStartLine(kDmChannel), "This is the beginning of your direct messages with bob.");
    EXPECT_EQ(channelStartTitle(999), "");
}

}  // namespace
