// Entity records into the client state: snapshots, id lists, unread marks, the own account,
// names and presence, typing, channel order and the selection.
#include <array>

#include "state/badges.h"
#include "state/id_list.h"
#include "net/perm_bits.h"
#include "state/navigation.h"
#include "state/records.h"
#include "state/typing.h"
#include "tests/native/state_fixture.h"

namespace {

using Ids = std::vector<int64_t>;

// Pieces are split on commas: empty and non-numeric pieces and "0" are dropped, a piece with
// trailing junk keeps its leading digits ("12x" gives 12), a leading space is tolerated (" 3") and
// negatives survive.
TEST(StateIdList, Decoding) {
    const struct { const char* text; Ids ids; } cases[] = {
        {"5,,7,abc,9,", {5, 7, 9}},
        {"", {}},
        {",", {}},
        {"0,-2, 3", {-2, 3}},
        {"12x,99999999999999999999", {12}},  // a piece past 64 bits reads as 0
    };
    // Streaming c.text into the assertion labels a failure with the input that caused it.
    for (const auto& c : cases) EXPECT_EQ(decodeIdList(c.text), c.ids) << c.text;
    // joinIds writes no spaces and no trailing comma, and an empty list gives an empty string.
    EXPECT_EQ(joinIds({5, 7, 9}), "5,7,9");
    EXPECT_EQ(joinIds({}), "");
}

// Builds "1,2,...,5000,"; since the ids count up from 1, a list cut after the first kMaxIdList
// pieces ends with kMaxIdList itself, which shows the first ones are kept rather than the last.
TEST(StateIdList, AHugeListFromTheNetworkIsCut) {
    std::string text;
    for (int i = 1; i <= 5000; ++i) text += std::to_string(i) + ",";
    const Ids ids = decodeIdList(text);
    ASSERT_EQ(ids.size(), kMaxIdList);
    EXPECT_EQ(ids.back(), int64_t(kMaxIdList));
}

using StateRecords = StateTest;

// A later record for the same uid replaces every field, so fields it leaves out reset to their
// defaults instead of keeping older values.
TEST_F(StateRecords, UserRecordsAreCompleteSnapshots) {
    applyRecord({{"k", "u"}, {"uid", "7"}, {"name", "ann"}, {"display", "Ann"}, {"status", "idle"}, {"custom", "busy"},
                 {"avatar", "f1"}, {"act", "x"}, {"bimg", "f2"}, {"badges", "2"}, {"bcol", "0"}});
    const User* u = findUser(7);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->display, "Ann");
    EXPECT_EQ(u->status, "idle");
    EXPECT_EQ(u->custom, "busy");
    EXPECT_EQ(u->act, "x");
    EXPECT_EQ(u->bannerImage, "f2");
    EXPECT_EQ(u->badges, 2);
    // -1 stands for no colour, so a present "0" must stay a real colour value.
    EXPECT_EQ(u->bannerColour, 0);  // present and "0": black, not "none"

    // The next record leaves out "custom" and "bcol": cleared, and no colour.
    applyRecord({{"k", "u"}, {"uid", "7"}, {"name", "ann"}, {"status", "online"}});
    // u was taken before the second record and is read after it, so the test relies on the same
    // User entry being updated in place; size 1 shows no duplicate was added.
    EXPECT_EQ(u->custom, "");
    EXPECT_EQ(u->display, "");
    EXPECT_EQ(u->bannerColour, -1);
    EXPECT_EQ(clientState.users.size(), 1u);
}

// Records with uid kMe also fill clientState.me, including badge fields read from "earned" and
// "bh".
TEST_F(StateRecords, TheOwnUserRecordUpdatesMe) {
    Me& me = clientState.me;
    me.status = "invisible";
    applyRecord({{"k", "u"}, {"uid", "100"}, {"name", "me"}, {"display", "Mee"}, {"status", "offline"},
                 {"custom", "hi"}, {"avatar", "a"}, {"bimg", "b"}, {"bcol", "255"},
                 {"earned", "3"}, {"bh", "1"}, {"founder", "1"}});
    EXPECT_EQ(me.status, "invisible");  // the server's "offline" is how others see it
    EXPECT_EQ(me.display, "Mee");
    EXPECT_EQ(me.custom, "hi");
    EXPECT_EQ(me.avatar, "a");
    EXPECT_EQ(me.bannerImage, "b");
    EXPECT_EQ(me.bannerColour, 255);
    EXPECT_EQ(me.earnedBadges, 3);
    EXPECT_EQ(me.hiddenBadges, 1);
    EXPECT_TRUE(me.founder);
    // For the own account the shown set comes from earnedBadges and hiddenBadges, since this
    // record has no "badges" field.
    EXPECT_EQ(shownBadges(kMe), BadgeEarlyTester);

    // Without "earned" the badge fields stay; "idle" is a real change.
    applyRecord({{"k", "u"}, {"uid", "100"}, {"name", "me"}, {"status", "idle"}});
    EXPECT_EQ(me.status, "idle");
    EXPECT_EQ(me.earnedBadges, 3);
    EXPECT_TRUE(me.founder);
    // bcol is still a snapshot field: missing from this record, it falls back to -1 even though
    // the badge fields are kept.
    EXPECT_EQ(me.bannerColour, -1);

    // Another user's record never touches Me.
    applyRecord({{"k", "u"}, {"uid", "7"}, {"status", "dnd"}, {"badges", "1"}});
    EXPECT_EQ(me.status, "idle");
    // Other users' badges come straight from "badges", and a record without a name is still
    // applied as long as uid is there.
    EXPECT_EQ(shownBadges(7), BadgeFounder);
}

// Guild records follow the same snapshot rule: "def" "1" marks the server official, "ar" is
// decoded as an id list, and the second record, with only a name, clears desc and autoRoles.
TEST_F(StateRecords, ServerRoleMemberAndRelationshipRecords) {
    applyRecord({{"k", "g"}, {"gid", "1"}, {"name", "Alpha"}, {"owner", "9"}, {"desc", "d"}, {"icon", "i"},
                 {"badge", "2"}, {"def", "1"}, {"ar", "4,5"}, {"jon", "1"}, {"jcid", "11"}, {"jmsg", "hi {user}"},
                 {"lon", "true"}, {"lcid", "12"}, {"lmsg", "bye"}, {"created", "1700000000"}});
    // g is a reference into the table, so the later checks see the second record's effect without
    // a new lookup.
    const Guild& g = clientState.guilds.at(1);
    EXPECT_EQ(g.owner, 9);
    EXPECT_TRUE(g.official);
    EXPECT_EQ(g.autoRoles, (Ids{4, 5}));
    EXPECT_TRUE(g.joinOn);
    EXPECT_FALSE(g.leaveOn);  // flags are "1" only
    EXPECT_EQ(g.joinChannel, 11);
    EXPECT_EQ(g.leaveMessage, "bye");
    EXPECT_EQ(g.created, 1700000000);
    applyRecord({{"k", "g"}, {"gid", "1"}, {"name", "Alpha 2"}});
    EXPECT_EQ(g.desc, "");
    EXPECT_TRUE(g.autoRoles.empty());

    // color is decimal text: 16711680 is 0xFF0000.
    applyRecord({{"k", "r"}, {"rid", "4"}, {"gid", "1"}, {"name", "Mods"}, {"color", "16711680"}, {"perms", "32"},
                 {"pos", "3"}, {"hoist", "1"}, {"def", "0"}, {"icon", "7"}});
    const Role& r = clientState.roles.at(4);
    EXPECT_EQ(r.color, 0xFF0000);
    EXPECT_EQ(r.perms, PermKickMembers);
    EXPECT_EQ(r.pos, 3);
    EXPECT_TRUE(r.hoist);
    EXPECT_FALSE(r.isDefault);
    EXPECT_EQ(r.icon, 7);

    applyRecord({{"k", "m"}, {"gid", "1"}, {"uid", "7"}, {"roles", "4,5"}, {"joined", "1700000001"}});
    // The second member record replaces the first: roles become just 5 rather than a merge, and
    // the missing "joined" resets to 0.
    applyRecord({{"k", "m"}, {"gid", "1"}, {"uid", "7"}, {"roles", "5"}});
    const Member& m = clientState.members.at(1).at(7);
    EXPECT_EQ(m.roles, Ids{5});
    EXPECT_EQ(m.joined, 0);

    // Relationship records keep only the latest state per uid.
    applyRecord({{"k", "f"}, {"uid", "7"}, {"state", "incoming"}});
    applyRecord({{"k", "f"}, {"uid", "7"}, {"state", "friend"}});
    EXPECT_EQ(clientState.relationships.at(7), "friend");
}

TEST_F(StateRecords, ChannelRecordsAndTheirTypes) {
    // "announcement" is stored as ChannelText, and "roles" with an empty piece decodes like any id
    // list.
    applyRecord({{"k", "c"}, {"cid", "11"}, {"gid", "1"}, {"name", "news"}, {"type", "announcement"}, {"topic", "t"},
                 {"slow", "30"}, {"parent", "10"}, {"pos", "2"}, {"priv", "1"}, {"roles", "4,,5"}, {"ro", "1"},
                 {"perms", "1024"}, {"last", "50"}, {"ack", "50"}});
    const Channel& c = clientState.channels.at(11);
    EXPECT_EQ(c.type, ChannelText);
    EXPECT_EQ(c.guild, 1);
    EXPECT_EQ(c.slow, 30);
    EXPECT_EQ(c.parent, 10);
    EXPECT_TRUE(c.priv);
    EXPECT_EQ(c.roles, (Ids{4, 5}));
    EXPECT_TRUE(c.readOnly);
    EXPECT_EQ(c.perms, PermSendMessages);

    // The mapping is exact and case-sensitive: empty, "Voice" and any other word fall back to
    // ChannelText.
    const struct { const char* wire; int type; } types[] = {
        {"dm", ChannelDm}, {"voice", ChannelVoice}, {"category", ChannelCategory}, {"text", ChannelText},
        {"", ChannelText}, {"Voice", ChannelText},
    };
    for (const auto& t : types) {
        // Reusing cid 12 shows each record overwrites the previous type.
        applyRecord({{"k", "c"}, {"cid", "12"}, {"type", t.wire}});
        EXPECT_EQ(clientState.channels.at(12).type, t.type) << t.wire;
    }
}

TEST_F(StateRecords, UnreadMarksFromChannelRecords) {
    // A mark needs last above ack, a text or dm type, and a channel other than currentChannel;
    // cases 25 and 26 show an equal or larger ack counts as read.
    clientState.currentChannel = 20;
    const struct { int64_t cid; const char* type; const char* ack; const char* last; bool unread; } cases[] = {
        {21, "text", "10", "12", true},
        {20, "text", "10", "12", false},  // the channel on screen
        {22, "dm", "0", "3", true},
        {23, "voice", "10", "12", false},
        {24, "category", "10", "12", false},
        {25, "text", "12", "12", false},
        {26, "text", "13", "12", false},
    };
    for (const auto& c : cases) {
        applyRecord({{"k", "c"}, {"cid", std::to_string(c.cid)}, {"type", c.type}, {"ack", c.ack}, {"last", c.last}});
        EXPECT_EQ(clientState.unreadChannels.count(c.cid) == 1, c.unread) << c.cid;
    }
}

// A record is dropped when its kind is missing or unknown, its id field is missing or not a
// number, or, for members, either gid or uid is missing; none of these may create any table entry.
TEST_F(StateRecords, RecordsWithoutTheirIdOrOfUnknownKindAreIgnored) {
    for (const Pkt::Record& r : std::vector<Pkt::Record>{
             {{"k", "u"}, {"name", "nobody"}},
             {{"k", "c"}, {"cid", "abc"}},
             {{"k", "m"}, {"uid", "7"}},
             {{"k", "m"}, {"gid", "1"}},
             {{"k", "x"}, {"uid", "7"}},
             {{"uid", "7"}},
         })
        applyRecord(r);
    EXPECT_TRUE(clientState.users.empty());
    EXPECT_TRUE(clientState.channels.empty());
    EXPECT_TRUE(clientState.members.empty());
    EXPECT_TRUE(clientState.voiceStates.empty());
}

TEST_F(StateRecords, VoiceStates) {
    std::vector<std::array<int64_t, 3>> changes;
    // The hook reports (uid, before, after), with 0 meaning not in voice, once per real change.
    stateHooks.voiceStateChanged = [&](int64_t u, int64_t before, int64_t after) { changes.push_back({u, before, after}); };
    applyRecord({{"k", "v"}, {"uid", "7"}, {"cid", "30"}, {"mute", "1"}, {"smute", "1"}, {"stream", "1"}});
    const VoiceState& v = clientState.voiceStates.at(7);
    EXPECT_EQ(v.channel, 30);
    EXPECT_TRUE(v.mute && v.serverMute && v.streaming);
    EXPECT_FALSE(v.deaf);
    // A move replaces the whole entry, so mute, set by the first record but absent here, goes back
    // to false.
    applyRecord(voice(7, 31));  // moved
    EXPECT_FALSE(clientState.voiceStates.at(7).mute);
    applyRecord(voice(7, 30, "0"));  // a stale leave of the old channel
    EXPECT_EQ(clientState.voiceStates.at(7).channel, 31);
    // Only a leave naming the channel the user is in removes the entry and reports a change to 0.
    applyRecord(voice(7, 31, "0"));
    EXPECT_FALSE(clientState.voiceStates.count(7));
    applyRecord(voice(8, 31, "0"));  // never there
    // Neither the stale leave nor the leave for uid 8 appears, so exactly three changes were
    // reported.
    EXPECT_EQ(changes, (std::vector<std::array<int64_t, 3>>{{7, 0, 30}, {7, 30, 31}, {7, 31, 0}}));
}

TEST_F(StateRecords, ClearStateEmptiesTheTablesAndKeepsAccountSelectionAndVoice) {
    // Fills every table clearState should empty, plus the selection and voice fields it should
    // keep, so each check below has something to lose.
    for (const auto& r : {guild(1, "A"), channel(11, 1), role(4, 1, 0, 1), member(1, 7), user(7, "ann"), voice(7, 11)})
        applyRecord(r);
    applyRecord({{"k", "f"}, {"uid", "7"}, {"state", "friend"}});
    clientState.unreadChannels.insert(11);
    clientState.mentionCounts[11] = 2;
    clientState.lastActivity[11] = 5;
    clientState.typing[11][7] = 5;
    clientState.profiles[7].loaded = true;
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    clientState.voiceChannel = 11;
    clientState.lastChannelByGuild[1] = 11;

    clearState();
    const ClientState& s = clientState;
    EXPECT_TRUE(s.users.empty() && s.guilds.empty() && s.channels.empty() && s.roles.empty() && s.members.empty());
    EXPECT_TRUE(s.relationships.empty() && s.voiceStates.empty() && s.profiles.empty());
    EXPECT_TRUE(s.unreadChannels.empty() && s.mentionCounts.empty() && s.lastActivity.empty() && s.typing.empty());
    EXPECT_EQ(s.me.uid, kMe);
    EXPECT_EQ(s.currentGuild, 1);
    EXPECT_EQ(s.currentChannel, 11);
    EXPECT_EQ(s.voiceChannel, 11);
    EXPECT_EQ(s.lastChannelByGuild.at(1), 11);
}

TEST_F(StateRecords, NamesAndPresence) {
    // The own id reads from clientState.me, so its presence shows "invisible"; display beats name
    // when set; any unknown id, including 0, reads as "Deleted User" and "offline".
    clientState.me.display = "Myself";
    clientState.me.status = "invisible";
    applyRecord({{"k", "u"}, {"uid", "7"}, {"name", "ann"}, {"display", "Ann"}, {"status", "dnd"}});
    applyRecord({{"k", "u"}, {"uid", "8"}, {"name", "bob"}, {"status", "online"}});
    const struct { int64_t id; const char* name; const char* presence; } cases[] = {
        {kMe, "Myself", "invisible"},
        {7, "Ann", "dnd"},
        {8, "bob", "online"},
        {9, "Deleted User", "offline"},
        {0, "Deleted User", "offline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayName(c.id), c.name) << c.id;
        EXPECT_EQ(presenceOf(c.id), c.presence) << c.id;
    }
    clientState.me.display.clear();
    // An empty display falls back to the account name.
    EXPECT_EQ(displayName(kMe), "me");
}

TEST_F(StateRecords, TypingEntriesExpire) {
    applyRecord(channel(11, 1));
    // Each entry stores its expiry, now plus kTypingMs; noteTyping on a channel missing from
    // clientState.channels stores nothing.
    noteTyping(11, 7, 1000);
    noteTyping(11, 8, 3000);
    noteTyping(99, 7, 1000);  // a channel the client does not know
    EXPECT_EQ(clientState.typing.at(11).at(7), 1000 + kTypingMs);
    EXPECT_FALSE(clientState.typing.count(99));
    // Expiry is inclusive: at exactly the stored time the entry goes, one millisecond earlier
    // nothing does, and expireTyping returns whether anything was removed.
    EXPECT_FALSE(expireTyping(1000 + kTypingMs - 1));
    EXPECT_TRUE(expireTyping(1000 + kTypingMs));
    EXPECT_EQ(clientState.typing.at(11).size(), 1u);
    EXPECT_TRUE(expireTyping(3000 + kTypingMs));
    // The channel's map is removed once its last typer expires, not left empty.
    EXPECT_TRUE(clientState.typing.empty());
}

using StateNavigation = StateTest;

// For server 5, channels without an existing category come first by pos (7 at 0, 6 at 1, 1 at 3;
// 6's parent 77 is unknown), then each category by pos followed by its children by pos, id
// breaking ties (5 then 10; 2 then 3 and 4). Voice and text share one order; 8 (server 6) and 9 (a
// DM) are left out.
TEST_F(StateNavigation, ChannelDisplayOrder) {
    for (const auto& r : {
             channel(1, 5, "text", 3),
             channel(2, 5, "category", 1),
             channel(3, 5, "text", 0, 2),
             channel(4, 5, "voice", 0, 2),  // same pos as 3: by id
             channel(5, 5, "category", 0),
             channel(6, 5, "text", 1, 77),  // parent gone: loose
             channel(7, 5, "voice", 0),
             channel(8, 6, "text", 0),      // another server
             dm(9, 7),
             channel(10, 5, "text", 9, 5),
         })
        applyRecord(r);
    EXPECT_EQ(orderedChannels(5), (Ids{7, 6, 1, 5, 10, 2, 3, 4}));
    // The first text channel in display order: 7 comes first but is voice, so 6; an unknown server
    // gives 0.
    EXPECT_EQ(firstTextChannel(5), 6);
    EXPECT_EQ(firstTextChannel(6), 8);
    EXPECT_EQ(firstTextChannel(42), 0);
}

TEST_F(StateNavigation, OpeningAndSelecting) {
    for (const auto& r : {guild(5, "A"), channel(50, 5, "category"), channel(51, 5, "text", 1, 50), channel(52, 5, "text", 2),
                          guild(6, "B"), channel(60, 6, "voice"), dm(70, 7)})
        applyRecord(r);
    // opened logs each channelOpened call, and selectGuild reports 0 when it finds nothing to
    // open.
    clientState.unreadChannels = {51, 52, 70};
    clientState.mentionCounts = {{52, 3}, {70, 1}};

    // With no channel opened there before, selecting opens the server's first text channel, and
    // opening clears that channel's unread mark and mention count.
    selectGuild(5);
    EXPECT_EQ(clientState.currentGuild, 5);
    EXPECT_EQ(clientState.currentChannel, 52);  // loose channels come first
    EXPECT_FALSE(clientState.unreadChannels.count(52));
    EXPECT_FALSE(clientState.mentionCounts.count(52));
    openChannel(51);
    openChannel(50);  // a category changes nothing
    EXPECT_EQ(clientState.currentChannel, 51);
    selectGuild(6);   // no text channel
    EXPECT_EQ(clientState.currentChannel, 0);
    selectGuild(5);   // back to the channel last opened there
    EXPECT_EQ(clientState.currentChannel, 51);

    goHome();
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 0);
    openChannel(70);  // DMs are remembered for no server
    // Opening 51 recorded it for server 5; 70 is a DM, so the map gains nothing.
    EXPECT_EQ(clientState.lastChannelByGuild, (std::map<int64_t, int64_t>{{5, 51}}));
    EXPECT_EQ(clientState.unreadChannels, std::set<int64_t>{});
    // selectGuild(5) gives 52, openChannel(51) 51, the category nothing, selectGuild(6) 0,
    // selectGuild(5) 51, goHome 0, then the DM 70.
    EXPECT_EQ(opened, (Ids{52, 51, 0, 51, 0, 70}));
}

}  // namespace
