// The request catalogue: each request's packet, and the requests with rules of their own.
#include "base/settings.h"
#include "net/perm_bits.h"
#include "state/records.h"
#include "requests/requests.h"
#include "tests/native/state_fixture.h"

namespace {

using Ids = std::vector<int64_t>;

// setStatus saves the settings, so each test gets a scratch app-data directory. The global
// settings are reset on both sides so no test sees another's values.
struct StateRequests : StateTest {
    ScratchDir appData;  // choosing a status writes the settings
    void SetUp() override {
        StateTest::SetUp();
        // The directory is set before the reset, so anything saved during the test goes to the
        // scratch directory.
        setAppData(appData.path);
        settings = Settings{};
    }
    void TearDown() override {
        StateTest::TearDown();
        settings = Settings{};
    }
};

// Each packet must hold exactly one record, and the fields are compared in order. A failed ASSERT
// returns only from this helper, so the remaining cases are still checked.
void expectPacket(const Pkt& p, const char* type, const Pkt::Record& fields) {
    EXPECT_EQ(p.type, type);
    ASSERT_EQ(p.records.size(), 1u) << type;
    EXPECT_EQ(p.records[0], fields) << type;
}

TEST_F(StateRequests, EveryRequestsFields) {
    // guildIconPkt fills name and desc from this stored guild, which is why its cases carry Alpha
    // and About.
    applyRecord({{"k", "g"}, {"gid", "1"}, {"name", "Alpha"}, {"desc", "About"}, {"icon", "old"}});
    Guild welcome;
    welcome.autoRoles = {4, 5};
    welcome.joinOn = true;
    welcome.joinChannel = 11;
    welcome.joinMessage = "Hi {user}";
    // leaveChannel is set while leaveOn stays false. The expected packet still sends lcid 12, with
    // lon 0 and an empty lmsg.
    welcome.leaveChannel = 12;
    Channel edited;
    edited.name = "news";
    edited.topic = "t";
    edited.slow = 30;
    edited.priv = true;
    edited.roles = {4};
    edited.parent = 10;
    edited.readOnly = true;
    Role role;
    role.name = "Mods";
    role.color = 0xFF0000;
    // Kick and ban together give 96, as the expected perms field shows. 0xFF0000 gives 16711680.
    role.perms = PermKickMembers | PermBanMembers;
    role.hoist = true;
    role.icon = 7;

    // The guild name, invite code and friend username are trimmed, while the ban reason keeps its
    // spaces. profileGetPkt gives an optional, hence the dereference.
    const struct { Pkt p; const char* type; Pkt::Record fields; } cases[] = {
        {guildCreatePkt("  My server \t"), "guild_create", {{"name", "My server"}}},
        {guildJoinPkt(" abcd1234\r\n"), "guild_join", {{"code", "abcd1234"}}},
        {guildUpdatePkt(1, "New", "Desc"), "guild_update", {{"gid", "1"}, {"name", "New"}, {"desc", "Desc"}}},
        {guildIconPkt(1, "f9"), "guild_update", {{"gid", "1"}, {"name", "Alpha"}, {"desc", "About"}, {"icon", "f9"}}},
        {guildIconPkt(1, ""), "guild_update", {{"gid", "1"}, {"name", "Alpha"}, {"desc", "About"}, {"icon", ""}}},
        {guildWelcomePkt(1, welcome), "guild_welcome",
         {{"gid", "1"}, {"ar", "4,5"}, {"jon", "1"}, {"jcid", "11"}, {"jmsg", "Hi {user}"}, {"lon", "0"}, {"lcid", "12"}, {"lmsg", ""}}},
        {guildBadgePkt(1, 2), "guild_badge", {{"gid", "1"}, {"badge", "2"}}},
        {guildOfficialPkt(1), "guild_official", {{"gid", "1"}, {"on", "1"}}},
        {guildLeavePkt(1), "guild_leave", {{"gid", "1"}}},
        {guildDeletePkt(1), "guild_delete", {{"gid", "1"}}},
        {transferPkt(1, 7), "transfer", {{"gid", "1"}, {"uid", "7"}}},
        {channelCreatePkt(1, "general", ChannelText, 0), "channel_create", {{"gid", "1"}, {"name", "general"}, {"type", "text"}, {"parent", "0"}}},
        {channelCreatePkt(1, "Talk", ChannelVoice, 10), "channel_create", {{"gid", "1"}, {"name", "Talk"}, {"type", "voice"}, {"parent", "10"}}},
        {channelCreatePkt(1, "Info", ChannelCategory, 0), "channel_create", {{"gid", "1"}, {"name", "Info"}, {"type", "category"}, {"parent", "0"}}},
        {channelUpdatePkt(11, edited), "channel_update",
         {{"cid", "11"}, {"name", "news"}, {"topic", "t"}, {"slow", "30"}, {"priv", "1"}, {"roles", "4"}, {"parent", "10"}, {"ro", "1"}}},
        {channelMovePkt(11, MoveUp), "channel_move", {{"cid", "11"}, {"dir", "-1"}}},
        {channelMovePkt(11, MoveDown), "channel_move", {{"cid", "11"}, {"dir", "1"}}},
        {channelOrderPkt(1, {{12, 0}, {10, 0}, {11, 10}}), "channel_order", {{"gid", "1"}, {"order", "12:0,10:0,11:10"}}},
        {channelDeletePkt(11), "channel_delete", {{"cid", "11"}}},
        {roleCreatePkt(1), "role_create", {{"gid", "1"}}},
        {roleUpdatePkt(4, role), "role_update",
         {{"rid", "4"}, {"name", "Mods"}, {"color", "16711680"}, {"perms", "96"}, {"hoist", "1"}, {"icon", "7"}}},
        {roleMovePkt(4, MoveDown), "role_move", {{"rid", "4"}, {"dir", "1"}}},
        {roleOrderPkt(1, {5, 4}), "role_order", {{"gid", "1"}, {"rids", "5,4"}}},
        {roleDeletePkt(4), "role_delete", {{"rid", "4"}}},
        {kickPkt(1, 7), "kick", {{"gid", "1"}, {"uid", "7"}}},
        {banPkt(1, 7, " spam "), "ban", {{"gid", "1"}, {"uid", "7"}, {"reason", " spam "}}},
        {unbanPkt(1, 7), "unban", {{"gid", "1"}, {"uid", "7"}}},
        {inviteCreatePkt(1), "invite_create", {{"gid", "1"}}},
        {inviteRevokePkt("abcd1234"), "invite_revoke", {{"code", "abcd1234"}}},
        {invitesListPkt(1), "invites_list", {{"gid", "1"}}},
        {bansListPkt(1), "bans_list", {{"gid", "1"}}},
        {invitesGetPkt(1), "invites_get", {{"gid", "1"}}},
        {friendAddPkt(" ann "), "friend_add", {{"username", "ann"}}},
        {friendAcceptPkt(7), "friend_accept", {{"uid", "7"}}},
        {friendRemovePkt(7), "friend_remove", {{"uid", "7"}}},
        {blockPkt(7), "block", {{"uid", "7"}}},
        {dmOpenPkt(7, true), "dm_open", {{"uid", "7"}, {"call", "1"}}},
        {*profileGetPkt(7, 0), "profile_get", {{"uid", "7"}, {"gid", "0"}}},
        {profilePkt({"Ann", "she/her", "Hello", 3, -1}), "profile",
         {{"display", "Ann"}, {"pronouns", "she/her"}, {"bio", "Hello"}, {"banner", "3"}, {"bcolor", "-1"}}},
        {setAvatarPkt(""), "set_avatar", {{"fid", ""}}},
        {setBannerImagePkt("f3"), "set_banner_img", {{"fid", "f3"}}},
        {badgesSetPkt(3), "badges_set", {{"hidden", "3"}}},
        {presencePkt("idle", "brb"), "presence", {{"status", "idle"}, {"custom", "brb"}}},
        {exportPkt("pw", "123456"), "export", {{"password", "pw"}, {"code", "123456"}}},
        {deleteAccountPkt("pw", ""), "delete_account", {{"password", "pw"}, {"code", ""}}},
    };
    // Every case is checked even after one fails.
    for (const auto& c : cases) expectPacket(c.p, c.type, c.fields);
}

// The rids sent are the member's roles after the change: sorted ascending, without duplicates, and
// empty when the last role is removed.
TEST_F(StateRequests, TickingMemberRoles) {
    applyRecord(member(1, 7, "9,4"));
    applyRecord(member(1, 8, "4"));
    const struct { int64_t uid, rid; bool ticked; const char* rids; } cases[] = {
        {7, 6, true, "4,6,9"},   // ascending, whatever the stored order
        {7, 4, true, "4,9"},     // already there
        {7, 9, false, "4"},
        {8, 4, false, ""},       // unticking the only role
        {9, 5, true, "5"},       // no member entry yet
    };
    for (const auto& c : cases)
        expectPacket(memberRolesPkt(1, c.uid, c.rid, c.ticked), "member_roles",
                     {{"gid", "1"}, {"uid", std::to_string(c.uid)}, {"rids", c.rids}});
}

// With def 1 the request turns official off ("0"), and toggling it closes no modal. Making a guild
// official goes through a confirmation that closes one. Transfer, kick and block each close one
// more, giving 4.
TEST_F(StateRequests, OfficialServersAreUnmadeWithoutConfirmation) {
    applyRecord({{"k", "g"}, {"gid", "1"}, {"def", "1"}});
    EXPECT_EQ(guildOfficialPkt(1).get("on"), "0");
    toggleOfficial(1);
    EXPECT_EQ(modalsClosed, 0);
    applyRecord({{"k", "g"}, {"gid", "1"}, {"def", "0"}});
    toggleOfficial(1);  // sent after the confirmation, which then closes
    EXPECT_EQ(modalsClosed, 1);
    transfer(1, 7);
    kick(1, 7);
    block(7);
    EXPECT_EQ(modalsClosed, 4);
}

TEST_F(StateRequests, TheOwnProfileCardAsksNothing) {
    // For the own uid no request is built, so the optional is empty.
    EXPECT_FALSE(profileGetPkt(kMe, 1));
    EXPECT_TRUE(profileGetPkt(7, 1));
}

// dmChannelWith gives 0 when there is no DM with that user. openDm with a known conversation
// leaves the guild, selects the channel, and joins voice when asked.
TEST_F(StateRequests, AnExistingConversationOpensLocally) {
    applyRecord(dm(31, 7));
    applyRecord(dm(32, 8));
    EXPECT_EQ(dmChannelWith(7), 31);
    EXPECT_EQ(dmChannelWith(9), 0);
    clientState.currentGuild = 1;
    openDm(7, true);
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 31);
    EXPECT_EQ(joinedVoice, Ids{31});
    openDm(9, false);  // no conversation yet: only the request, nothing local
    EXPECT_EQ(clientState.currentChannel, 31);
    EXPECT_EQ(opened, Ids{31});
}

// setStatus changes the own account at once and saves the status. loadSettings re-reads the file
// to show it was written.
TEST_F(StateRequests, StatusAndBadgesChangeAtOnce) {
    setStatus("idle", "away");
    EXPECT_EQ(clientState.me.status, "idle");
    EXPECT_EQ(clientState.me.custom, "away");
    EXPECT_EQ(settings.status, "idle");
    loadSettings();  // it was written
    EXPECT_EQ(settings.status, "idle");

    settings.game = true;  // Game Mode's status is not the user's saved one
    setStatus("dnd", "");
    EXPECT_EQ(clientState.me.status, "dnd");
    // In Game Mode the saved status stays idle while the live one changes.
    EXPECT_EQ(settings.status, "idle");

    clientState.me.hiddenBadges = 1;
    toggleBadge(2);
    // toggleBadge flips the badge's bit value: 1 | 2 = 3, then 3 without 1 = 2.
    EXPECT_EQ(clientState.me.hiddenBadges, 3);
    toggleBadge(1);
    EXPECT_EQ(clientState.me.hiddenBadges, 2);
}

}  // namespace

TEST(MessageRequests, PacketsAndNonces) {
    // The reply field is added only for a non-zero reply id, and before only for a non-zero
    // history cursor.
    expectPacket(msgSendPkt(7, "hi", 1000, 0), "msg_send", {{"cid", "7"}, {"content", "hi"}, {"nonce", "1000"}});
    expectPacket(msgSendPkt(7, "hi", 1000, 42), "msg_send",
                 {{"cid", "7"}, {"content", "hi"}, {"nonce", "1000"}, {"reply", "42"}});
    expectPacket(msgEditPkt(5, "x"), "msg_edit", {{"mid", "5"}, {"content", "x"}});
    expectPacket(msgDeletePkt(5), "msg_delete", {{"mid", "5"}});
    expectPacket(pinMessagePkt(5, false), "pin", {{"mid", "5"}, {"on", "0"}});
    expectPacket(reactPkt(5, "\xF0\x9F\x98\x80", true), "react", {{"mid", "5"}, {"emoji", "\xF0\x9F\x98\x80"}, {"on", "1"}});
    expectPacket(pinsGetPkt(7), "pins_get", {{"cid", "7"}});
    expectPacket(historyRequestPkt(7, 0), "history", {{"cid", "7"}});
    expectPacket(historyRequestPkt(7, 99), "history", {{"before", "99"}, {"cid", "7"}});
    expectPacket(typingNoticePkt(7), "typing", {{"cid", "7"}});
    expectPacket(inviteInfoPkt("abcd"), "invite_info", {{"code", "abcd"}});

    // Two sends in one millisecond, or a clock stepping back, still give increasing nonces.
    const int64_t a = nextNonce(5'000'000'000'000);
    const int64_t b = nextNonce(5'000'000'000'000);
    const int64_t c = nextNonce(4'999'999'999'000);
    const int64_t d = nextNonce(5'000'000'001'000);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(d, 5'000'000'001'000);
}
