// The message model: records decoded into messages, the per-channel stores and the events that
// change them (through the dispatcher), history paging, grouping, the invite cache, and the
// unread bookkeeping and acknowledging that live messages and history pages cause.
#include <cstdlib>
#include <ctime>

#include "base/slot_text.h"
#include "chat/chat_hooks.h"
#include "chat/composer_state.h"
#include "chat/msg_store.h"
#include "chat/utf16.h"
#include "dispatch/dispatch.h"
#include "state/typing.h"
#include "tests/native/nav_fixture.h"
#include "ui/scroll.h"

namespace {

using Ids = std::vector<int64_t>;

// Builds a record the way the dispatcher receives one from the wire, with every number written as
// decimal text. The content defaults to "hi" because most tests here only compare ids, authors and
// timestamps.
Pkt::Record message(int64_t mid, int64_t uid, int64_t ts, std::string content = "hi") {
    return {{"mid", std::to_string(mid)}, {"uid", std::to_string(uid)}, {"ts", std::to_string(ts)},
            {"content", std::move(content)}};
}

// Keeps the stored order, so an equality check on the result tests both which messages are present
// and the order they are in.
Ids idsOf(const std::vector<Msg>& v) {
    Ids out;
    for (const Msg& m : v) out.push_back(m.id);
    return out;
}

// Server 1 with text channels 10 and 11, DM 30 with user 7; every channel read up to message 5.
// The window is focused unless a test says otherwise.
struct Messages : NavTest {
    // Read by the windowFocused hook installed in SetUp. A test sets it to false to act as if the
    // window were in the background.
    bool focused = true;
    // Each call of notifyMessage is appended here, so a test can check exactly which live messages
    // raised a notification, and how many times.
    std::vector<std::pair<int64_t, int64_t>> notified;  // channel, message

    // Message stores, the invite cache, the composer, the hooks and the scroll slot are globals
    // shared by every test, so each is reset before the hooks are installed. windowFocused is
    // assigned after installMessageHooks, so the fixture's lambda is the one in effect.
    void SetUp() override {
        NavTest::SetUp();
        clearMsgStores();
        inviteCache.clear();
        composerState = {};
        chatHooks = {};
        notifyMessage = nullptr;
        scrollSlots[ScrollMessages] = {};
        installMessageHooks();
        chatHooks.windowFocused = [this] { return focused; };
        notifyMessage = [this](int64_t cid, const Msg& m) { notified.push_back({cid, m.id}); };
        // Every record is synced with last and ack both set to 5. Each channel therefore starts
        // read up to message 5, and a later expected ack of 5 means the ack did not move.
        for (const auto& r : {guild(1, "One"), channel(10, 1), channel(11, 1), dm(30, 7), user(7, "bob")})
            dispatchPacket(packet("sync", {with(with(r, "last", "5"), "ack", "5")}));
    }
    // Undoes everything SetUp set, in the same order, so no global state leaks into the next test.
    void TearDown() override {
        clearMsgStores();
        inviteCache.clear();
        composerState = {};
        chatHooks = {};
        notifyMessage = nullptr;
        scrollSlots[ScrollMessages] = {};
        NavTest::TearDown();
    }

    // A "msg" packet carries a single record, with the channel id added to the message's own
    // fields.
    static void live(int64_t cid, Pkt::Record r) { dispatchPacket(packet("msg", {with(std::move(r), "cid", std::to_string(cid))})); }
    // The first record of a "history" packet is a header holding the channel id and the "more"
    // flag ("1" or "0"). The page's message records follow it.
    static void history(int64_t cid, bool more, std::vector<Pkt::Record> page) {
        Pkt p("history");
        p.records.push_back({{"cid", std::to_string(cid)}, {"more", more ? "1" : "0"}});
        for (auto& r : page) p.records.push_back(std::move(r));
        dispatchPacket(p);
    }
    // Returns an empty list for a channel that has no store yet, so tests can compare without a
    // null check first.
    static Ids stored(int64_t cid) {
        const MsgStore* s = findMsgStore(cid);
        return s ? idsOf(s->messages) : Ids{};
    }
};

// Decodes one record that sets every key. "ru" becomes replyAuthor and "ev" becomes everyone. "rc"
// becomes replyPreview as UTF-16, with the markup stripped and the spoiler shown as "[spoiler]".
// The attachment fields, separated by 0x1F bytes, are read in order as fid, name, size, image,
// width, height and spoiler. A reaction is the emoji, then 0x1F, then comma-separated user ids.
TEST(MessageDecoding, EveryFieldOfAFullRecord) {
    // The own name is set to "me" because the test expects the "@me" in the content to set
    // mentionsMe.
    clientState = {};
    clientState.me.uid = kMe;
    clientState.me.name = "me";
    const Pkt::Record r = {{"mid", "42"}, {"uid", "7"}, {"ts", "1700000000123"}, {"reply", "40"}, {"ru", "9"},
                           {"kind", "0"}, {"content", "hey @me \xC3\xA9"}, {"rc", "**bold** and ||secret||"},
                           {"edited", "1"}, {"ev", "1"}, {"rd", "0"}, {"pin", "1"},
                           {"att", "f1\x1Fpic.png\x1F" "2048\x1F" "1\x1F" "640\x1F" "480\x1F" "0"},
                           {"rx", "\xF0\x9F\x91\x8D\x1F" "7,9"}};
    Msg m;
    ASSERT_TRUE(decodeMsg(r, m));
    EXPECT_EQ(m.id, 42);
    EXPECT_EQ(m.author, 7);
    EXPECT_EQ(m.ts, 1700000000123);
    EXPECT_EQ(m.reply, 40);
    EXPECT_EQ(m.replyAuthor, 9);
    // The content is kept as UTF-8 and converted here only for the comparison.
    EXPECT_EQ(utf8ToUtf16(m.content), u"hey @me \u00E9");
    EXPECT_EQ(m.replyPreview, u"bold and [spoiler]");
    EXPECT_TRUE(m.edited && m.everyone && m.pinned && m.mentionsMe);
    EXPECT_FALSE(m.replyDeleted);
    ASSERT_EQ(m.atts.size(), 1u);
    EXPECT_EQ(m.atts[0].fid, "f1");
    EXPECT_EQ(m.atts[0].nameWide, u"pic.png");
    EXPECT_EQ(m.atts[0].size, 2048);
    EXPECT_TRUE(m.atts[0].image);
    EXPECT_EQ(m.atts[0].w, 640);
    EXPECT_EQ(m.atts[0].h, 480);
    EXPECT_FALSE(m.atts[0].spoiler);
    ASSERT_EQ(m.reactions.size(), 1u);
    EXPECT_EQ(m.reactions[0].emoji, "\xF0\x9F\x91\x8D");
    EXPECT_EQ(m.reactions[0].users, (Ids{7, 9}));
    // A freshly decoded message carries no layout, and a width of -1 marks that none has been
    // built.
    EXPECT_EQ(m.layout, nullptr);
    EXPECT_EQ(m.layoutWidth, -1);

    // Without "mid" nothing is decoded and the target stays as it was; missing keys read empty.
    Msg untouched = m;
    EXPECT_FALSE(decodeMsg({{"uid", "7"}, {"content", "x"}}, untouched));
    EXPECT_FALSE(decodeMsg({{"mid", "garbage"}}, untouched));
    EXPECT_EQ(untouched.id, 42);
    Msg bare;
    ASSERT_TRUE(decodeMsg({{"mid", "3"}}, bare));
    EXPECT_TRUE(bare.content.empty() && bare.replyPreview.empty() && bare.atts.empty() && bare.reactions.empty());
    EXPECT_FALSE(bare.mentionsMe);
    clientState = {};
}

// Entries are separated by 0x1E bytes. The first entry has only six fields and is dropped. The
// second has seven: "zz" as size, -5 as width and 99999999999 as height all read 0, and the final
// "1" still sets spoiler. The trailing empty entries add nothing.
TEST(MessageDecoding, ShortEntriesAndGarbageNumbers) {
    // An entry of six fields is skipped; garbage, negative and oversized numbers read 0.
    const std::vector<Att> atts = decodeAtts("a\x1F" "one.txt\x1F" "10\x1F" "0\x1F" "0\x1F" "0"
                                             "\x1E" "b\x1F" "two.png\x1Fzz\x1F" "1\x1F-5\x1F" "99999999999\x1F" "1"
                                             "\x1E\x1E");
    ASSERT_EQ(atts.size(), 1u);
    EXPECT_EQ(atts[0].fid, "b");
    EXPECT_EQ(atts[0].size, 0);
    EXPECT_EQ(atts[0].w, 0);
    EXPECT_EQ(atts[0].h, 0);
    EXPECT_TRUE(atts[0].spoiler);
    EXPECT_TRUE(decodeAtts("").empty());

    // No separator, only zero or garbage users, an empty list: skipped; zero entries dropped.
    const std::vector<Reaction> rx = decodeReactions("x\x1E" "a\x1F" "0,zz\x1E" "b\x1F\x1E" "c\x1F" "0,5,,0,6");
    ASSERT_EQ(rx.size(), 1u);
    EXPECT_EQ(rx[0].emoji, "c");
    EXPECT_EQ(rx[0].users, (Ids{5, 6}));

    // Text that is not UTF-8 decodes with replacement characters instead of failing.
    Msg m;
    // "\xFF" and the truncated "\xC3" each become one replacement character. The truncated reply
    // content still gives a non-empty preview.
    ASSERT_TRUE(decodeMsg({{"mid", "1"}, {"content", "a\xFF\xC3"}, {"rc", "\xE2\x82"}}, m));
    EXPECT_EQ(utf8ToUtf16(m.content), u"a\uFFFD\uFFFD");
    EXPECT_FALSE(m.replyPreview.empty());
}

// mergeHistory is first called on a local store for each table case, and then the same merging is
// driven through "msg" and "history" packets.
TEST_F(Messages, HistoryMergesWithLiveMessagesInBetween) {
    const struct {
        const char* what;
        Ids before, page, after;
    } cases[] = {
        {"first page into an empty store", {}, {3, 4}, {3, 4}},
        {"empty page keeps everything", {8, 9}, {}, {8, 9}},
        {"older page before the stored ones", {8, 9}, {3, 4}, {3, 4, 8, 9}},
        {"live messages that arrived meanwhile stay after the page", {12}, {6, 7, 8}, {6, 7, 8, 12}},
        {"a page overlapping stored ids replaces them", {7, 8, 12}, {6, 7, 8}, {6, 7, 8, 12}},
    };
    // The content marks where each message came from, so an id present both in the store and in
    // the page can be checked to hold the page's version.
    for (const auto& c : cases) {
        MsgStore s;
        for (int64_t id : c.before) {
            Msg m;
            m.id = id;
            m.content = "stored";
            s.messages.push_back(m);
        }
        std::vector<Msg> page;
        for (int64_t id : c.page) {
            Msg m;
            m.id = id;
            m.content = "page";
            page.push_back(m);
        }
        mergeHistory(s, page);
        EXPECT_EQ(idsOf(s.messages), c.after) << c.what;
        for (const Msg& m : s.messages)
            if (std::find(c.page.begin(), c.page.end(), m.id) != c.page.end()) EXPECT_EQ(m.content, "page") << c.what;
    }

    // The same through the events: a live message before the first page and one between pages.
    clientState.currentChannel = 11;
    // Live message 20 arrives before any page and creates the store; the first page, 15 and 18,
    // then merges in before it.
    live(10, message(20, 7, 1000));
    history(10, true, {message(15, 7, 500), message(18, 8, 900)});
    EXPECT_EQ(stored(10), (Ids{15, 18, 20}));
    live(10, message(21, 7, 1100));
    history(10, false, {message(12, 7, 100), message(14, 7, 200)});
    EXPECT_EQ(stored(10), (Ids{12, 14, 15, 18, 20, 21}));
    const MsgStore& s = *findMsgStore(10);
    EXPECT_TRUE(s.loaded);
    EXPECT_FALSE(s.more || s.requesting);
    EXPECT_EQ(clientState.lastActivity[10], 1100);  // an older page never lowers it
}

// Only the first page of the current channel restarts the slide-in animation. Acknowledging also
// needs the window to be focused.
TEST_F(Messages, HistoryOfTheCurrentChannelRestartsTheSlideInAndAcknowledges) {
    clientState.currentChannel = 10;
    // Zeroed before each packet, so a positive value afterwards proves that this packet set it.
    listSlideStart = 0;
    history(10, true, {message(8, 7, 100), message(9, 7, 200)});
    EXPECT_GT(listSlideStart, 0);
    // The ack rises to the newest id in the page, 9, and lastActivity rises to that message's
    // timestamp, 200.
    EXPECT_EQ(clientState.channels[10].ack, 9);
    EXPECT_EQ(clientState.lastActivity[10], 200);

    listSlideStart = 0;
    history(10, false, {message(6, 7, 50)});  // an older page: no second slide-in
    EXPECT_EQ(listSlideStart, 0);

    // From here on the window counts as unfocused.
    focused = false;
    history(11, false, {message(7, 7, 100)});  // not current: no slide-in, no ack
    EXPECT_EQ(listSlideStart, 0);
    EXPECT_EQ(clientState.channels[11].ack, 5);
    clientState.currentChannel = 30;
    history(30, false, {message(9, 7, 100)});  // current, window in the background: slides, no ack
    EXPECT_GT(listSlideStart, 0);
    EXPECT_EQ(clientState.channels[30].ack, 5);
}

// A second request for the same channel is refused until the answer arrives or 5000 ms have passed
// since the accepted one. The request at 1000 blocks both 1000 and 5999. 6000 is exactly 5000
// later, so it is accepted and becomes the new requestTime. The answer clears requesting, so 6001
// is accepted at once.
TEST_F(Messages, OneHistoryRequestUntilTheAnswerOrFiveSeconds) {
    EXPECT_TRUE(requestHistory(10, 0, 1000));
    EXPECT_FALSE(requestHistory(10, 0, 1000));
    EXPECT_FALSE(requestHistory(10, 50, 5999));
    EXPECT_TRUE(requestHistory(11, 0, 1000));  // per channel
    EXPECT_TRUE(requestHistory(10, 50, 6000));
    EXPECT_EQ(findMsgStore(10)->requestTime, 6000);
    history(10, true, {message(40, 7, 100)});
    EXPECT_FALSE(findMsgStore(10)->requesting);
    EXPECT_TRUE(requestHistory(10, 40, 6001));

    // Opening a channel asks for the first page only while its store was never loaded.
    EXPECT_TRUE(findMsgStore(30) == nullptr);
    // Opening channel 30, which has no store, creates one and marks it as requesting.
    chatHooks.requestHistory(30);
    EXPECT_TRUE(findMsgStore(30)->requesting);
    // Channel 11 is set to loaded and not requesting by hand, so opening it must not ask again.
    findMsgStore(11)->requesting = false;
    findMsgStore(11)->loaded = true;
    chatHooks.requestHistory(11);
    EXPECT_FALSE(findMsgStore(11)->requesting);
}

// A row continues the previous row's group only if the author is the same, the gap is at most 7
// minutes, it is not a reply, and neither row is a notice (a kind other than 0). In the extreme
// case, stepping back from INT64_MAX to INT64_MIN groups, while jumping forward across the whole
// range does not, so the gap must not wrap.
TEST(MessageGrouping, AuthorsGapsRepliesAndNotices) {
    // One minute in milliseconds, the unit that timestamps use.
    const int64_t min = 60000;
    struct Row {
        int64_t author, ts, reply, kind;
    };
    const struct {
        const char* what;
        std::vector<Row> rows;
        std::vector<bool> starts;
    } cases[] = {
        {"6 minutes apart group", {{7, 0, 0, 0}, {7, 6 * min, 0, 0}}, {true, false}},
        {"8 minutes apart do not", {{7, 0, 0, 0}, {7, 8 * min, 0, 0}}, {true, true}},
        {"exactly 7 minutes still groups", {{7, 0, 0, 0}, {7, 7 * min, 0, 0}}, {true, false}},
        {"another author", {{7, 0, 0, 0}, {8, 1000, 0, 0}}, {true, true}},
        {"a reply starts a group", {{7, 0, 0, 0}, {7, 1000, 1, 0}}, {true, true}},
        {"notices never group", {{7, 0, 0, 1}, {7, 1000, 0, 1}, {7, 2000, 0, 0}}, {true, true, true}},
        {"timestamps from the wire at the extremes", {{7, INT64_MAX, 0, 0}, {7, INT64_MIN, 0, 0}, {7, INT64_MAX, 0, 0}},
         {true, false, true}},
    };
    // Ids are numbered 1 upward in row order, so each case's rows form a store in id order.
    for (const auto& c : cases) {
        std::vector<Msg> v;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            Msg m;
            m.id = int64_t(i + 1);
            m.author = c.rows[i].author;
            m.ts = c.rows[i].ts;
            m.reply = c.rows[i].reply;
            m.kind = c.rows[i].kind;
            v.push_back(m);
        }
        for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(startsGroup(v, i), c.starts[i]) << c.what << " row " << i;
    }
}

// Messages 2 and 3 reply to 1 with reply author 7. Message 4 is the own message with content
// "mine", so it can be edited.
TEST_F(Messages, DeletingMarksRepliesAndEndsReplyAndEdit) {
    history(10, false, {message(1, 7, 0), with(with(message(2, 8, 1), "reply", "1"), "ru", "7"),
                        with(with(message(3, 9, 2), "reply", "1"), "ru", "7"), message(4, kMe, 3, "mine")});
    // The composer replies to message 1, so deleting message 1 must end that reply.
    composerState.replyTarget = 1;
    dispatchPacket(packet("msg_del", {{{"cid", "10"}, {"mid", "1"}}}));
    EXPECT_EQ(stored(10), (Ids{2, 3, 4}));
    for (int64_t id : {2, 3}) {
        EXPECT_TRUE(findMessage(id)->replyDeleted);
        EXPECT_EQ(findMessage(id)->replyAuthor, 0);
    }
    EXPECT_EQ(composerState.replyTarget, 0);

    // startEdit puts the message's text into the composer slot, and the deletion below must empty
    // it again.
    startEdit(4);
    EXPECT_EQ(slotText(SlotComposer), "mine");
    dispatchPacket(packet("msg_del", {{{"cid", "99"}, {"mid", "4"}}}));  // found by id wherever it is
    EXPECT_EQ(stored(10), (Ids{2, 3}));
    EXPECT_EQ(composerState.editingMessage, 0);
    EXPECT_EQ(slotText(SlotComposer), "");
    dispatchPacket(packet("msg_del", {{{"cid", "10"}, {"mid", "77"}}}));  // unknown: nothing changes
    EXPECT_EQ(stored(10), (Ids{2, 3}));
}

// An update replaces the fields of a stored message. It keeps an earlier mention and drops the
// cached text layout.
TEST_F(Messages, UpdatesReplaceFieldsAndKeepAMention) {
    history(10, false, {message(1, 7, 0, "hello @me"), message(2, 7, 1)});
    Msg& m = *findMessage(1);
    ASSERT_TRUE(m.mentionsMe);
    // A dummy layout and a width of 300 are set so the test can see the update discard them.
    m.layout = std::make_shared<RtLayout>();
    m.layoutWidth = 300;
    // The new content no longer contains "@me", yet mentionsMe stays set. "rx" replaces the
    // reactions with a single one.
    dispatchPacket(packet("msg_update", {{{"cid", "10"}, {"mid", "1"}, {"uid", "7"}, {"ts", "0"}, {"content", "hello"},
                                          {"edited", "1"}, {"pin", "1"}, {"rx", "a\x1F" "100"}}}));
    const Msg& u = *findMessage(1);
    EXPECT_EQ(u.content, "hello");
    EXPECT_TRUE(u.edited && u.pinned && u.mentionsMe);
    EXPECT_EQ(u.reactions.size(), 1u);
    EXPECT_EQ(u.layout, nullptr);
    EXPECT_EQ(u.layoutWidth, -1);

    // A mention that appears by editing counts from then on; unknown messages are not added.
    dispatchPacket(packet("msg_update", {{{"cid", "10"}, {"mid", "2"}, {"uid", "7"}, {"content", "@me look"}}}));
    EXPECT_TRUE(findMessage(2)->mentionsMe);
    // There is no message 3 in the store, so this update is ignored rather than inserted.
    dispatchPacket(packet("msg_update", {{{"cid", "10"}, {"mid", "3"}, {"uid", "7"}}}));
    EXPECT_EQ(stored(10), (Ids{1, 2}));
}

// For a live message in the focused current channel, the ack moves up at once. In any other case
// the channel is marked unread, with mentions counted and a notification sent.
TEST_F(Messages, LiveMessagesAcknowledgeOrCountUnread) {
    clientState.currentChannel = 10;
    arrivalTimes[3] = tickMs() - 1000;  // long over: dropped with the next arrival
    live(10, message(9, 7, 1000));  // focused current channel: read at once
    EXPECT_EQ(clientState.channels[10].ack, 9);
    EXPECT_FALSE(clientState.unreadChannels.count(10));
    // Only the new arrival, 9, is left; the long-expired entry for 3 has been pruned.
    EXPECT_EQ(arrivalTimes.size(), 1u);
    EXPECT_TRUE(arrivalTimes.count(9));

    live(11, message(10, 7, 2000, "hey @me"));  // another channel: unread and mentioned
    live(11, message(10, 7, 2000, "hey @me"));  // the same message again counts once
    EXPECT_EQ(stored(11), (Ids{10}));
    EXPECT_TRUE(clientState.unreadChannels.count(11));
    EXPECT_EQ(clientState.mentionCounts[11], 1);
    EXPECT_EQ(clientState.channels[11].ack, 5);
    EXPECT_EQ(clientState.lastActivity[11], 2000);
    // The duplicate raised no second notification, and the message read at once in channel 10
    // raised none.
    EXPECT_EQ(notified, (std::vector<std::pair<int64_t, int64_t>>{{11, 10}}));

    focused = false;  // window in the background: the current channel is counted too
    live(10, message(11, 7, 3000));
    EXPECT_TRUE(clientState.unreadChannels.count(10));
    EXPECT_EQ(clientState.channels[10].ack, 9);
    focused = true;
    ackCurrentChannel();  // the window comes back: read up to the newest stored message
    EXPECT_EQ(clientState.channels[10].ack, 11);

    // Own messages are stored but mark nothing; a late arrival is put in id order.
    live(11, message(8, kMe, 1500));
    EXPECT_EQ(stored(11), (Ids{8, 10}));
    EXPECT_EQ(clientState.mentionCounts[11], 1);
    EXPECT_EQ(notified.size(), 2u);  // 11 in the background; not the own one
}

// A live message sets the store's anchor only when the current channel's list is scrolled away
// from the bottom.
TEST_F(Messages, ScrolledUpListKeepsItsViewOnLiveMessages) {
    clientState.currentChannel = 10;
    history(10, false, {message(1, 7, 0)});
    live(10, message(2, 7, 1));
    EXPECT_FALSE(findMsgStore(10)->anchor);  // at the bottom: pushed up
    // Both the position and the target are set to 200, so the list counts as scrolled up rather
    // than still moving.
    scrollSlots[ScrollMessages].scrollPos = scrollSlots[ScrollMessages].scrollTarget = 200;
    live(10, message(3, 7, 2));
    EXPECT_TRUE(findMsgStore(10)->anchor);
    live(11, message(4, 7, 3));
    EXPECT_FALSE(findMsgStore(11)->anchor);  // not on screen
}

// State 1 means asked and not yet answered; state 2 means answered. asking marks a request that is
// currently out.
TEST_F(Messages, InviteCacheAsksOnceAndAgainAfterAMinute) {
    const InviteCacheEntry& e = inviteFor("abcd1234", 1000);
    EXPECT_EQ(e.state, 1);
    EXPECT_TRUE(e.asking);
    inviteFor("abcd1234", 90000);  // pending: not repeated, however long it takes
    EXPECT_EQ(inviteCache["abcd1234"].state, 1);

    // The answer sets state 2, clears asking, stores the whole record as info and records
    // answeredAt.
    dispatchPacket(packet("invite_info", {{{"code", "abcd1234"}, {"bad", "0"}, {"name", "Club"}, {"members", "3"}}}));
    const InviteCacheEntry& answered = inviteCache["abcd1234"];
    EXPECT_EQ(answered.state, 2);
    EXPECT_FALSE(answered.asking);
    EXPECT_EQ(recordGet(answered.info, "name"), "Club");
    // answeredAt is set by the dispatcher, not by a time the test passes in, so the later checks
    // are relative to it.
    const int64_t at = answered.answeredAt;
    EXPECT_GT(at, 0);
    // A minute or less after the answer no new request goes out; at 60001 ms one does.
    inviteFor("abcd1234", at + 60000);
    EXPECT_FALSE(inviteCache["abcd1234"].asking);  // not older than a minute yet
    inviteFor("abcd1234", at + 60001);
    EXPECT_TRUE(inviteCache["abcd1234"].asking);
    EXPECT_EQ(inviteCache["abcd1234"].state, 2);  // the old answer stays shown meanwhile

    dispatchPacket(packet("invite_info", {{{"code", ""}, {"bad", "1"}}}));  // no code: dropped
    EXPECT_EQ(inviteCache.size(), 1u);
}

// Pins fill pinnedList only when the packet's channel matches pinnedList.channelId. A record
// without "mid" is skipped, and a later deletion also removes the message from the pinned list.
TEST_F(Messages, PinsFillTheOpenListOnly) {
    pinnedList.channelId = 10;
    dispatchPacket(packet("pins", {{{"cid", "11"}}, message(1, 7, 0)}));
    EXPECT_FALSE(pinnedList.arrived);
    dispatchPacket(packet("pins", {{{"cid", "10"}}, message(3, 7, 0), {{"content", "no id"}}, message(4, 7, 1)}));
    EXPECT_TRUE(pinnedList.arrived);
    EXPECT_EQ(idsOf(pinnedList.messages), (Ids{3, 4}));
    dispatchPacket(packet("msg_del", {{{"cid", "10"}, {"mid", "3"}}}));
    EXPECT_EQ(idsOf(pinnedList.messages), (Ids{4}));
}

// clearClientState drops every store, lookups by message id and the arrival times.
TEST_F(Messages, SigningOutForgetsTheStores) {
    history(10, false, {message(1, 7, 0)});
    arrivalTimes[1] = 5;
    authHooks.clearClientState();
    EXPECT_EQ(findMsgStore(10), nullptr);
    EXPECT_EQ(findMessage(1), nullptr);
    EXPECT_TRUE(arrivalTimes.empty());
}

// TZ is set to UTC so that the day boundaries do not depend on the machine. The long form says
// "Today at" from local midnight and "Yesterday at" from the midnight before, and otherwise gives
// day.month.year and the time. The short form is the time only. Negative and too-large values give
// empty text.
TEST(MessageText, TimesInLongAndShortForm) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const int64_t now = 1767960000000;  // 9.1.2026 12:00 UTC
    const struct {
        int64_t ms;
        bool longForm;
        const char* text;
    } cases[] = {
        {now - 3 * 3600000, true, "Today at 09:00"},
        {now - 12 * 3600000, true, "Today at 00:00"},
        {now - 12 * 3600000 - 60000, true, "Yesterday at 23:59"},
        {now - 36 * 3600000, true, "Yesterday at 00:00"},
        {now - 36 * 3600000 - 1000, true, "7.1.2026 23:59"},
        {now - 3 * 3600000 + 5 * 60000, false, "09:05"},
        {-1, true, ""},
        {INT64_MIN, false, ""},
        {INT64_MAX, true, ""},
        {33000000000000, false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTime(c.ms, c.longForm, now), c.text) << c.ms;
    EXPECT_EQ(formatTime(now, true, -5), "9.1.2026 12:00");  // a clock it cannot read: no today
    ::unsetenv("TZ");
    ::tzset();
}

// Sizes under 1024 are shown in bytes. Larger sizes get one decimal in KB or MB: 1536 / 1024 gives
// 1.5 KB, and 11 MB plus 524288 bytes gives 11.5 MB. The name checks look at the last extension
// only and ignore case. A name with no dot, or with an empty extension, never matches.
TEST(MessageText, SizesAndFileKinds) {
    EXPECT_EQ(formatSize(0), "0 B");
    EXPECT_EQ(formatSize(1023), "1023 B");
    EXPECT_EQ(formatSize(1536), "1.5 KB");
    EXPECT_EQ(formatSize(1048576), "1.0 MB");
    EXPECT_EQ(formatSize(11 * 1048576 + 524288), "11.5 MB");
    for (const char* name : {"setup.EXE", "a.b.ps1", "x.lnk", "run.js"}) EXPECT_TRUE(isExecutableName(name)) << name;
    for (const char* name : {"exe", "notes.txt", "archive.exe.zip", "file."}) EXPECT_FALSE(isExecutableName(name)) << name;
    for (const char* name : {"a.PNG", "b.jpeg", "c.gif", "d.bmp", "e.jpg"}) EXPECT_TRUE(isImageName(name)) << name;
    for (const char* name : {"png", "a.webp", "a.png.txt"}) EXPECT_FALSE(isImageName(name)) << name;
}

}  // namespace
