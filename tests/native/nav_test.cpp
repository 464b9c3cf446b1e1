// Unread marks and mentions of live messages and history, acknowledging, muting, "Mark as
// read", the rail's bubbles and badges, and which rows and lists show.
#include "chat/mute.h"
#include "chat/rail_badges.h"
#include "chat/unread.h"
#include "tests/native/nav_fixture.h"

namespace {

// Server 1 with text channels 10 and 11, muted server 2 with text channel 20, DM 30 with user 7
// and muted DM 31 with user 8; every channel read up to message 5.
struct NavUnread : NavTest {
    void SetUp() override {
        NavTest::SetUp();
        build();
    }
    void build() {
        clientState = {};
        clientState.me.uid = kMe;
        settings = Settings{};
        for (const auto& r : {guild(1, "One"), guild(2, "Two"), channel(10, 1), channel(11, 1), channel(20, 2),
                              dm(30, 7), dm(31, 8)})
            applyRecord(with(with(r, "last", "5"), "ack", "5"));
        settings.mguilds = {2};
        settings.mchans = {31};
    }
    MessageOutcome message(int64_t cid, int64_t mid, bool mention, bool focused, int64_t author = 7, int64_t ts = 0) {
        return noteIncomingMessage({cid, mid, author, ts, mention}, focused);
    }
    int mentions(int64_t cid) { return clientState.mentionCounts.count(cid) ? clientState.mentionCounts[cid] : 0; }
};

TEST_F(NavUnread, LiveMessagesMarkChannelsAndCountMentions) {
    const struct {
        const char* what;
        int64_t channel;
        bool mention, current, focused;
        bool unread;
        int mentions;
        bool acknowledged, notify;
    } cases[] = {
        {"server channel", 10, false, false, true, true, 0, false, true},
        {"mention in a server channel", 10, true, false, true, true, 1, false, true},
        {"muted server", 20, false, false, true, false, 0, false, true},
        {"mention in a muted server", 20, true, false, true, true, 1, false, true},
        {"DM", 30, false, false, true, true, 1, false, true},
        {"muted DM", 31, false, false, true, false, 1, false, true},
        {"mention in a muted DM", 31, true, false, true, true, 1, false, true},
        {"on screen, focused", 10, true, true, true, false, 0, true, false},
        {"on screen, window in the background", 10, true, true, false, true, 1, false, true},
        {"DM on screen, focused", 30, false, true, true, false, 0, true, false},
    };
    for (const auto& c : cases) {
        build();
        clientState.currentChannel = c.current ? c.channel : 11;
        const MessageOutcome out = message(c.channel, 9, c.mention, c.focused);
        EXPECT_EQ(clientState.unreadChannels.count(c.channel) == 1, c.unread) << c.what;
        EXPECT_EQ(mentions(c.channel), c.mentions) << c.what;
        EXPECT_EQ(out.acknowledged, c.acknowledged) << c.what;
        EXPECT_EQ(out.notify, c.notify) << c.what;
        EXPECT_EQ(clientState.channels[c.channel].last, 9) << c.what;
        EXPECT_EQ(clientState.channels[c.channel].ack, c.acknowledged ? 9 : 5) << c.what;
    }
}

TEST_F(NavUnread, ActivityAndLastIdFollowMessagesOnly) {
    message(10, 9, false, false, 7, 1700000000123);
    message(10, 8, false, false, 7, 1700000000456);  // arrived late: last stays 9
    EXPECT_EQ(clientState.channels[10].last, 9);
    EXPECT_EQ(clientState.lastActivity[10], 1700000000456);

    const MessageOutcome own = message(11, 12, true, false, kMe);
    const MessageOutcome unknown = message(99, 12, true, false);
    EXPECT_FALSE(own.notify || unknown.notify);
    EXPECT_EQ(clientState.channels[11].last, 5);
    EXPECT_FALSE(clientState.unreadChannels.count(11) || clientState.unreadChannels.count(99));
    EXPECT_FALSE(clientState.lastActivity.count(11) || clientState.channels.count(99));
}

TEST_F(NavUnread, MutedServerShowsNoPillButCountsMentions) {
    message(20, 9, false, false);
    message(20, 10, true, false);
    message(10, 9, false, false);
    EXPECT_FALSE(guildShowsUnread(2));
    EXPECT_EQ(guildMentionCount(2), 1);
    EXPECT_FALSE(channelShowsUnread(20));
    EXPECT_TRUE(guildShowsUnread(1));
    EXPECT_TRUE(channelShowsUnread(10));
    EXPECT_EQ(guildMentionCount(1), 0);
    EXPECT_EQ(guildMentionCount(0), 0);  // DMs belong to no server
    message(30, 9, false, false);
    EXPECT_EQ(guildMentionCount(1), 0);
}

TEST_F(NavUnread, AckSendsTheNewestOfLastAndTheStore) {
    applyRecord(with(with(channel(40, 1, "voice"), "last", "9"), "ack", "1"));
    int64_t stored = 0;
    newestStoredMessageId = [&](int64_t) { return stored; };
    clientState.channels[10].last = 12;

    EXPECT_EQ(ackChannel(10), 12);
    EXPECT_EQ(clientState.channels[10].ack, 12);
    EXPECT_EQ(ackChannel(10), 0);  // already read up to there
    stored = 15;
    EXPECT_EQ(ackChannel(10), 15);
    EXPECT_EQ(clientState.channels[10].last, 15);
    EXPECT_EQ(ackChannel(40), 0);  // voice
    EXPECT_EQ(clientState.channels[40].ack, 1);
    EXPECT_EQ(ackChannel(99), 0);

    const Pkt p = ackPkt(10, 15);
    EXPECT_EQ(p.type, "ack");
    EXPECT_EQ(p.records, (std::vector<Pkt::Record>{{{"cid", "10"}, {"mid", "15"}}}));
}

TEST_F(NavUnread, HistoryAcknowledgesOnlyTheFocusedCurrentChannel) {
    newestStoredMessageId = [](int64_t) { return 20; };
    clientState.currentChannel = 10;
    EXPECT_FALSE(noteHistoryLoaded(10, false));
    EXPECT_FALSE(noteHistoryLoaded(11, true));
    EXPECT_EQ(clientState.channels[11].ack, 5);
    EXPECT_TRUE(noteHistoryLoaded(10, true));
    EXPECT_EQ(clientState.channels[10].ack, 20);
}

TEST_F(NavUnread, MarkAsReadIsLocalAndPerServer) {
    for (int64_t cid : {10, 11, 20, 30}) message(cid, 9, true, false);
    markChannelRead(30);
    EXPECT_FALSE(clientState.unreadChannels.count(30) || clientState.mentionCounts.count(30));
    markGuildRead(1);
    EXPECT_EQ(clientState.unreadChannels, (std::set<int64_t>{20}));
    EXPECT_EQ(mentions(20), 1);
    EXPECT_EQ(clientState.channels[10].ack, 5);  // nothing acknowledged
}

TEST_F(NavUnread, MutingIsSavedAndClearsTheUnreadMarkOnly) {
    message(10, 9, true, false);
    toggleChannelMute(10);
    toggleGuildMute(2);  // unmutes
    toggleGuildMute(3);
    EXPECT_FALSE(clientState.unreadChannels.count(10));
    EXPECT_EQ(mentions(10), 1);
    EXPECT_TRUE(isChannelMuted(10));
    EXPECT_FALSE(isChannelMuted(20));

    settings = Settings{};
    loadSettings();
    EXPECT_EQ(settings.mchans, (std::set<int64_t>{10, 31}));
    EXPECT_EQ(settings.mguilds, (std::set<int64_t>{3}));

    toggleChannelMute(10);
    EXPECT_FALSE(isChannelMuted(10));
    message(10, 10, false, false);
    EXPECT_TRUE(clientState.unreadChannels.count(10));
}

TEST_F(NavUnread, CurrentDmLeavesTheRailOnlyWhileFocused) {
    message(30, 9, false, false);
    message(30, 10, false, false);
    clientState.currentChannel = 30;
    EXPECT_TRUE(dmBubbles(true).empty());
    EXPECT_EQ(homeBadgeCount(true), 2);
    EXPECT_EQ(dmBubbles(false), (std::vector<int64_t>{30}));
    EXPECT_EQ(homeBadgeCount(false), 0);
}

TEST_F(NavUnread, AtMostFiveBubblesMostRecentFirst) {
    // Activity times out of id order; DM 54 is the oldest.
    const int64_t times[] = {500, 300, 600, 100, 400, 200};
    for (int i = 0; i < 6; ++i) {
        applyRecord(dm(51 + i, 60 + i));
        message(51 + i, 9, false, false, 60 + i, times[i]);
    }
    message(10, 9, true, false);  // a server mention is no bubble
    EXPECT_EQ(dmBubbles(true), (std::vector<int64_t>{53, 51, 55, 52, 56}));
    EXPECT_EQ(homeBadgeCount(true), 0);
    for (int64_t cid : {51, 52, 53, 54, 55, 56}) markChannelRead(cid);
    EXPECT_TRUE(dmBubbles(true).empty());
    EXPECT_EQ(homeBadgeCount(true), 0);
}

TEST(NavBadge, CountText) {
    const struct { int count; const char* text; } cases[] = {{0, "0"}, {1, "1"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (const auto& c : cases) EXPECT_EQ(badgeText(c.count), c.text) << c.count;
}

TEST_F(NavUnread, CollapsedCategoryKeepsCurrentAndVoiceRows) {
    for (const auto& r : {channel(100, 1, "category"), channel(101, 1, "text", 0, 100), channel(102, 1, "voice", 1, 100),
                          channel(103, 1, "text", 2, 100), channel(104, 1, "text", 0, 555)})
        applyRecord(r);
    clientState.currentChannel = 101;
    clientState.voiceChannel = 102;
    toggleCategoryCollapsed(100);
    const struct { int64_t cid; bool shown; } cases[] = {{100, true}, {101, true}, {102, true}, {103, false}, {104, true}, {10, true}};
    for (const auto& c : cases) EXPECT_EQ(channelRowVisible(c.cid), c.shown) << c.cid;
    toggleCategoryCollapsed(100);
    EXPECT_TRUE(channelRowVisible(103));
}

TEST_F(NavUnread, MemberListNeedsTheToggleAWideWindowAndAServerTextChannel) {
    applyRecord(channel(40, 1, "voice"));
    EXPECT_TRUE(memberListShown(10, 1080));
    EXPECT_FALSE(memberListShown(10, 1079));
    EXPECT_FALSE(memberListShown(30, 1400));  // DM
    EXPECT_FALSE(memberListShown(40, 1400));  // voice
    navState.showMembers = false;
    EXPECT_FALSE(memberListShown(10, 1400));
}

}  // namespace
