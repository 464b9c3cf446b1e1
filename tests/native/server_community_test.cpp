// Servers with several accounts at once: creating and joining, roles and a private channel
// that only one member sees, announcement channels, kicking, banning and rejoining.
#include "tests/native/community_fixture.h"

namespace {

// The bit that allows sending messages in a channel's per-member mask. The announcement-channel
// checks below test it.
constexpr int64_t kSend = 0x400;

// Formats an integer id as decimal text for a packet field.
std::string id(int64_t v) { return std::to_string(v); }

}  // namespace

TEST_F(ServerCommunity, CreateInviteJoinAndBothReadies) {
    Account ann = account("ann"), bob = account("bob");
    // The padded name is stored trimmed, as "Tea Room", which is checked below.
    auto created = ok(ann, pkt("guild_create", {{"name", "  Tea Room  "}}));
    const int64_t gid = toInt(created.back().get("gid"));
    ASSERT_GT(gid, 0);
    // The server's records come before the "ok" that names it.
    ASSERT_GE(created.size(), 2u);
    // The guild record is the packet just before the final "ok".
    const Pkt& g = created[created.size() - 2];
    EXPECT_EQ(g.type, "guild");
    EXPECT_EQ(g.records[0].at("gid"), id(gid));
    EXPECT_EQ(recordGet(*findRec(g, "g", "gid", gid), "name"), "Tea Room");
    EXPECT_EQ(num(findRec(g, "g", "gid", gid), "owner"), ann.uid);
    // A new guild comes with a text channel "general" and a voice channel "General", told apart by
    // case.
    const int64_t general = channelNamed(g, "general"), voice = channelNamed(g, "General");
    EXPECT_GT(general, 0);
    EXPECT_EQ(recordGet(*findRec(g, "c", "cid", voice), "type"), "voice");
    EXPECT_EQ(num(findRec(g, "c", "cid", general), "perms"), 0x1FFFF);  // the owner
    EXPECT_NE(findRec(g, "m", "uid", ann.uid), nullptr);

    const std::string code = inviteCode(ann, gid);
    // The invite code is eight ASCII letters or digits.
    EXPECT_EQ(code.size(), 8u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum((unsigned char)c); }));

    auto joined = ok(bob, pkt("guild_join", {{"code", code}}));
    EXPECT_EQ(joined.back().get("gid"), id(gid));
    const Pkt* bg = nullptr;
    // Keeps the last guild packet among the join replies. That packet carries the guild as bob
    // sees it.
    for (const Pkt& p : joined)
        if (p.type == "guild") bg = &p;
    ASSERT_NE(bg, nullptr);
    EXPECT_NE(findRec(*bg, "u", "uid", ann.uid), nullptr);
    // Finds the role flagged as default ("def" set to "1"). It returns 0 when there is none, which
    // the assert below rejects.
    const int64_t def = [&] {
        for (const auto& r : bg->records)
            if (recordGet(r, "k") == "r" && recordGet(r, "def") == "1") return toInt(recordGet(r, "rid"));
        return int64_t(0);
    }();
    ASSERT_GT(def, 0);
    // A plain member gets the default role's mask (no moderation bits).
    EXPECT_EQ(num(findRec(*bg, "c", "cid", general), "perms"), num(findRec(*bg, "r", "rid", def), "perms"));
    // 0x7E covers the bits 0x2 through 0x40, and none of them may be set for a plain member.
    EXPECT_EQ(num(findRec(*bg, "c", "cid", general), "perms") & 0x7E, 0);

    // The owner learns of the new member and their user record.
    std::vector<Pkt> seen;
    // The owner is pushed a sync with bob's member record, and bob's user record arrives in the
    // same batch.
    EXPECT_NE(waitFor(ann, seen, "sync", "m", "uid", bob.uid), nullptr);
    EXPECT_NE(findRec(seen, "sync", "u", "uid", bob.uid), nullptr);
    // A second join with the same code, and a code that does not exist, are refused with their own
    // messages.
    EXPECT_EQ(refused(bob, pkt("guild_join", {{"code", code}})), "You're already in that server.");
    EXPECT_EQ(refused(bob, pkt("guild_join", {{"code", "nope1234"}})), "This invite is invalid or has expired.");

    for (const std::string& name : {"ann", "bob"}) {
        Pkt r = freshReady(name);
        // The first record of each member's ready is that member's own user record.
        EXPECT_EQ(recordGet(r.records[0], "name"), name);  // own record first
        EXPECT_NE(findRec(r, "g", "gid", gid), nullptr) << name;
        EXPECT_NE(findRec(r, "c", "cid", general), nullptr) << name;
        EXPECT_NE(findRec(r, "m", "uid", ann.uid), nullptr) << name;
        EXPECT_NE(findRec(r, "m", "uid", bob.uid), nullptr) << name;
        EXPECT_NE(findRec(r, "u", "uid", name == "ann" ? bob.uid : ann.uid), nullptr) << name;
    }
}

TEST_F(ServerCommunity, PrivateChannelAndRolesReachOnlyWhomTheyConcern) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Guild");
    join(bob, inviteCode(ann, gid));
    drain(ann);
    drain(bob);

    auto made = ok(ann, pkt("role_create", {{"gid", id(gid)}}));
    const int64_t staff = toInt(made.back().get("rid"));
    // The sync carrying the new role is pushed before the "ok".
    EXPECT_NE(findRec(made, "sync", "r", "rid", staff), nullptr);  // before the "ok"
    ok(ann, pkt("role_update", {{"rid", id(staff)}, {"name", "Staff"}, {"color", "16711680"}, {"perms", "0"},
                                {"hoist", "1"}, {"icon", "3"}}));
    auto ch = ok(ann, pkt("channel_create", {{"gid", id(gid)}, {"name", "Staff Room"}, {"type", "text"}}));
    const int64_t secret = toInt(ch.back().get("cid"));
    EXPECT_EQ(ch.back().get("type"), "text");
    // The name is normalised: "Staff Room" becomes "staff-room", lowercased with the space turned
    // into a hyphen.
    EXPECT_EQ(recordGet(*findRec(ch, "sync", "c", "cid", secret), "name"), "staff-room");
    std::vector<Pkt> bobSeen;
    // While the channel is public, bob is pushed it like any member.
    ASSERT_NE(waitFor(bob, bobSeen, "sync", "c", "cid", secret), nullptr);

    // Made private for Staff: Bob loses it, Ann (the owner) keeps it.
    ok(ann, pkt("channel_update", {{"cid", id(secret)}, {"name", "staff-room"}, {"topic", "shh"}, {"slow", "0"},
                                   {"priv", "1"}, {"roles", id(staff)}, {"parent", "0"}, {"ro", "0"}}));
    bobSeen.clear();
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "c", "cid", secret), nullptr);
    EXPECT_EQ(findRec(freshReady("bob"), "c", "cid", secret), nullptr);
    Pkt annReady = freshReady("ann");
    ASSERT_NE(findRec(annReady, "c", "cid", secret), nullptr);
    EXPECT_EQ(recordGet(*findRec(annReady, "c", "cid", secret), "priv"), "1");
    EXPECT_EQ(recordGet(*findRec(annReady, "c", "cid", secret), "roles"), id(staff));

    // Given Staff, Bob gets the channel back with his own mask.
    ok(ann, pkt("member_roles", {{"gid", id(gid)}, {"uid", id(bob.uid)}, {"rids", id(staff)}}));
    bobSeen.clear();
    auto* back = waitFor(bob, bobSeen, "sync", "c", "cid", secret);
    ASSERT_NE(back, nullptr);
    // The Staff role grants no permissions (perms "0"), so bob's mask in the private channel has
    // no moderation bits.
    EXPECT_EQ(num(back, "perms") & 0x7E, 0);
    EXPECT_EQ(recordGet(*findRec(bobSeen, "sync", "m", "uid", bob.uid), "roles"), id(staff));
    EXPECT_NE(findRec(freshReady("bob"), "c", "cid", secret), nullptr);

    // An announcement channel: Send messages only with Manage messages.
    const int64_t general = channelNamed(annReady, "general");
    // "ro" set to "1" makes general an announcement channel.
    ok(ann, pkt("channel_update", {{"cid", id(general)}, {"name", "general"}, {"priv", "0"}, {"ro", "1"}}));
    bobSeen.clear();
    auto* ro = waitFor(bob, bobSeen, "sync", "c", "cid", general);
    ASSERT_NE(ro, nullptr);
    // bob's mask loses the send bit, while the owner's fresh ready still has it.
    EXPECT_EQ(num(ro, "perms") & kSend, 0);
    EXPECT_EQ(num(findRec(freshReady("ann"), "c", "cid", general), "perms") & kSend, kSend);
    // Staff gains Manage messages: Bob's mask in the channel is recomputed.
    ok(ann, pkt("role_update", {{"rid", id(staff)}, {"name", "Staff"}, {"perms", "256"}, {"hoist", "0"}}));
    bobSeen.clear();
    auto* again = waitFor(bob, bobSeen, "sync", "c", "cid", general);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(num(again, "perms") & kSend, kSend);

    // Taking the role away hides the private channel again; deleting the role reaches both.
    ok(ann, pkt("member_roles", {{"gid", id(gid)}, {"uid", id(bob.uid)}, {"rids", ""}}));
    bobSeen.clear();
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "c", "cid", secret), nullptr);
    ok(ann, pkt("role_delete", {{"rid", id(staff)}}));
    bobSeen.clear();
    // Deleting the role pushes a remove of the role to bob, who still sees the guild.
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "r", "rid", staff), nullptr);
}

TEST_F(ServerCommunity, KickBanAndRejoin) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Guild");
    const std::string code = inviteCode(ann, gid);
    join(bob, code);
    drain(ann);

    // The kick reply itself already removes bob's member record for the owner.
    auto kicked = ok(ann, pkt("kick", {{"gid", id(gid)}, {"uid", id(bob.uid)}}));
    EXPECT_NE(findRec(kicked, "remove", "m", "uid", bob.uid), nullptr);
    std::vector<Pkt> bobSeen;
    // bob is pushed the removal of the whole guild and no longer finds it in a fresh ready.
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "g", "gid", gid), nullptr);
    EXPECT_EQ(findRec(freshReady("bob"), "g", "gid", gid), nullptr);

    join(bob, code);  // a kick is not a ban
    drain(ann);
    // The reason, comma included, is stored and listed exactly as sent.
    auto banned = ok(ann, pkt("ban", {{"gid", id(gid)}, {"uid", id(bob.uid)}, {"reason", "spam, twice"}}));
    EXPECT_NE(findRec(banned, "remove", "m", "uid", bob.uid), nullptr);
    bobSeen.clear();
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "g", "gid", gid), nullptr);
    // Unlike the kick, the ban blocks rejoining with the same invite.
    EXPECT_EQ(refused(bob, pkt("guild_join", {{"code", code}})), "You're banned from that server.");

    auto list = request(ann, pkt("bans_list", {{"gid", id(gid)}}), "", "bans");
    ASSERT_EQ(list.back().records.size(), 2u);  // header, then one ban
    EXPECT_EQ(list.back().records[1].at("uid"), id(bob.uid));
    EXPECT_EQ(list.back().records[1].at("name"), "bob");
    EXPECT_EQ(list.back().records[1].at("reason"), "spam, twice");

    // Unbanning answers and pushes the fresh list; the user may come back.
    auto unbanned = request(ann, pkt("unban", {{"gid", id(gid)}, {"uid", id(bob.uid)}}), "", "bans");
    ASSERT_GE(unbanned.size(), 2u);
    EXPECT_EQ(unbanned[unbanned.size() - 2].type, "ok");
    EXPECT_EQ(unbanned.back().records.size(), 1u);
    join(bob, code);
}

TEST_F(ServerCommunity, InvitesListedUnderBothNamesAndRevoked) {
    Account ann = account("ann");
    const int64_t gid = createGuild(ann, "Guild");
    const std::string code = inviteCode(ann, gid);
    // Both request names return the same list: a header row, then the one invite.
    for (const char* type : {"invites_list", "invites_get"}) {
        auto got = request(ann, pkt(type, {{"gid", id(gid)}}), "", "invites");
        ASSERT_EQ(got.back().records.size(), 2u) << type;
        const auto& row = got.back().records[1];
        EXPECT_EQ(row.at("code"), code);
        EXPECT_EQ(row.at("name"), "ann");
        EXPECT_EQ(row.at("uses"), "0");
        // The invite expires seven days after creation, within a 60-second tolerance.
        const int64_t left = toInt(row.at("expires")) - int64_t(std::time(nullptr));
        EXPECT_NEAR(double(left), 7 * 86400.0, 60.0);
    }
    // Revoking answers "ok" under ctx "invite_delete", then pushes the list with only its header.
    auto revoked = request(ann, pkt("invite_revoke", {{"code", code}}), "", "invites");
    ASSERT_GE(revoked.size(), 2u);
    EXPECT_EQ(revoked[revoked.size() - 2].type, "ok");
    EXPECT_EQ(revoked[revoked.size() - 2].get("ctx"), "invite_delete");
    EXPECT_EQ(revoked.back().records.size(), 1u);
    Account bob = account("bob");
    EXPECT_EQ(refused(bob, pkt("guild_join", {{"code", code}})), "This invite is invalid or has expired.");
}

TEST_F(ServerCommunity, LeaveTransferAndDelete) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Guild");
    join(bob, inviteCode(ann, gid));
    // The owner cannot leave while still owning the server.
    EXPECT_EQ(refused(ann, pkt("guild_leave", {{"gid", id(gid)}})),
              "You own this server. Transfer ownership or delete the server instead.");
    drain(bob);
    ok(ann, pkt("transfer", {{"gid", id(gid)}, {"uid", id(bob.uid)}}));
    std::vector<Pkt> bobSeen;
    auto* g = waitFor(bob, bobSeen, "sync", "g", "gid", gid);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(num(g, "owner"), bob.uid);
    // The new owner's masks grow; the old owner's shrink to the default role's.
    EXPECT_EQ(num(findRec(bobSeen, "sync", "c", "gid", gid), "perms"), 0x1FFFF);
    EXPECT_EQ(refused(ann, pkt("guild_delete", {{"gid", id(gid)}})), "Only the owner can delete the server.");

    // Once ownership has moved, ann may leave, and her reply removes the guild from her view.
    auto left = ok(ann, pkt("guild_leave", {{"gid", id(gid)}}));
    EXPECT_NE(findRec(left, "remove", "g", "gid", gid), nullptr);
    bobSeen.clear();
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "m", "uid", ann.uid), nullptr);
    // Only the new owner can delete the server. After the delete the guild is gone from bob's
    // ready.
    auto deleted = ok(bob, pkt("guild_delete", {{"gid", id(gid)}}));
    EXPECT_NE(findRec(deleted, "remove", "g", "gid", gid), nullptr);
    EXPECT_EQ(findRec(freshReady("bob"), "g", "gid", gid), nullptr);
}

TEST_F(ServerCommunity, WelcomeSettingsGiveAutoRolesOnJoin) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Guild");
    const int64_t newbie = toInt(ok(ann, pkt("role_create", {{"gid", id(gid)}})).back().get("rid"));
    const int64_t general = channelNamed(freshReady("ann"), "general");
    // The join message template is stored verbatim, placeholder included. The join channel must be
    // a channel of this guild.
    auto saved = ok(ann, pkt("guild_welcome", {{"gid", id(gid)}, {"ar", id(newbie)}, {"jon", "1"}, {"jcid", id(general)},
                                               {"jmsg", "Hi {user}"}, {"lon", "0"}, {"lcid", "0"}, {"lmsg", ""}}));
    auto* g = findRec(saved, "sync", "g", "gid", gid);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(recordGet(*g, "ar"), id(newbie));
    EXPECT_EQ(recordGet(*g, "jmsg"), "Hi {user}");
    EXPECT_EQ(num(g, "jcid"), general);

    join(bob, inviteCode(ann, gid));
    // Joining gives bob the auto role at once, as his member record shows.
    EXPECT_EQ(recordGet(*findRec(freshReady("bob"), "m", "uid", bob.uid), "roles"), id(newbie));

    // Deleting the join channel turns the join message off; deleting the role drops it.
    ok(ann, pkt("channel_delete", {{"cid", id(general)}}));
    ok(ann, pkt("role_delete", {{"rid", id(newbie)}}));
    Pkt r = freshReady("ann");
    EXPECT_EQ(num(findRec(r, "g", "gid", gid), "jcid"), 0);
    EXPECT_EQ(recordGet(*findRec(r, "g", "gid", gid), "jon"), "0");
    EXPECT_EQ(recordGet(*findRec(r, "g", "gid", gid), "ar"), "");
    EXPECT_EQ(recordGet(*findRec(r, "m", "uid", bob.uid), "roles"), "");
}

// A snapshot with more records than the client's own encoder writes still arrives whole.
TEST_F(ServerCommunity, ReadyBeyondAThousandRecords) {
    Account ann = account("ann");
    const int64_t gid = createGuild(ann, "Big");
    // Inserts 1200 channels straight into the database with a recursive query, bypassing the
    // request checks, with positions 1 to 1200.
    dbExec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
           "INSERT INTO channels (gid, name, type, pos) SELECT " + id(gid) + ", 'room-' || i, 'text', i FROM n");
    Pkt r = freshReady("ann");
    int channels = 0;
    for (const auto& rec : r.records) channels += recordGet(rec, "k") == "c" ? 1 : 0;
    // 1202 is the 1200 inserted channels plus the guild's two default channels, "general" and
    // "General".
    EXPECT_EQ(channels, 1202);
    EXPECT_GT(channelNamed(r, "room-1200"), 0);
}
