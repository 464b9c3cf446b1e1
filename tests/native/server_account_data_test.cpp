// The account's data: export, deletion (owned servers pass on), and the official server
// that every account joins.
#include "tests/native/community_fixture.h"

namespace {

// Formats an id as decimal text for packet fields.
std::string id(int64_t v) { return std::to_string(v); }

}  // namespace

TEST_F(ServerCommunity, ExportNeedsThePasswordAndHoldsNoSecrets) {
    Account ann = account("ann"), bob = account("bob");
    createGuild(ann, "Knitting Circle");
    ok(ann, pkt("friend_add", {{"username", "bob"}}));
    // A wrong password and an empty one get different messages.
    EXPECT_EQ(refused(ann, pkt("export", {{"password", "Wrong-Pass-99"}, {"code", ""}})), "Your password is wrong.");
    EXPECT_EQ(refused(ann, pkt("export", {{"password", ""}})), "Enter your password.");
    auto got = request(ann, pkt("export", {{"password", kPassword}, {"code", ""}}), "", "export_data");
    const std::string text = got.back().get("text");
    // The export lists the account's name, email, guilds and friends; "outgoing" is expected
    // because ann's friend request to bob was never accepted.
    for (const char* part : {"Username: ann", "Email: ann@example.org", "Knitting Circle", "bob", "outgoing"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The password hash must not appear in the export.
    EXPECT_EQ(text.find("argon2"), std::string::npos);
}

TEST_F(ServerCommunity, DeletingAnAccountPassesOwnedServersOn) {
    Account ann = account("ann"), bob = account("bob"), cid = account("cid");
    const int64_t kept = createGuild(ann, "Kept");
    const int64_t alone = createGuild(ann, "Alone");
    const std::string code = inviteCode(ann, kept);
    join(bob, code);
    // Ownership of "Kept" must go to bob rather than cid, who joined later.
    join(cid, code);  // joined after bob
    ok(bob, pkt("friend_add", {{"username", "ann"}}));
    drain(bob);
    drain(cid);

    EXPECT_EQ(refused(ann, pkt("delete_account", {{"password", "Wrong-Pass-99"}})), "Your password is wrong.");
    auto gone = request(ann, pkt("delete_account", {{"password", kPassword}, {"code", ""}}), "", "account_deleted");
    EXPECT_EQ(gone.back().type, "account_deleted");

    std::vector<Pkt> bobSeen;
    // bob must be told of the new owner and of ann's removal from both the member list and his
    // friend list.
    auto* g = waitFor(bob, bobSeen, "sync", "g", "gid", kept);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(num(g, "owner"), bob.uid);
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "m", "uid", ann.uid), nullptr);
    EXPECT_NE(waitFor(bob, bobSeen, "remove", "f", "uid", ann.uid), nullptr);
    // A fresh ready packet for cid must show the same state as the live updates.
    Pkt r = freshReady("cid");
    EXPECT_EQ(num(findRec(r, "g", "gid", kept), "owner"), bob.uid);
    EXPECT_EQ(findRec(r, "m", "uid", ann.uid), nullptr);
    // "Alone" had no other member, so it is removed along with the account.
    EXPECT_EQ(dbSnapshot().find("Alone"), std::string::npos);  // no one left to take it
    (void)alone;

    auto again = greeted();
    EXPECT_EQ(errorFor(*again, loginPkt("ann", kPassword)), "Wrong username, email or password.");
}

TEST_F(ServerCommunity, OfficialServerTakesEveryAccountAndFoundersChooseBadges) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Town Square");
    // Both official status and badges are refused for an account that is not a founder.
    EXPECT_EQ(refused(ann, pkt("guild_official", {{"gid", id(gid)}, {"on", "1"}})), "Only founder accounts can do that.");
    EXPECT_EQ(refused(ann, pkt("guild_badge", {{"gid", id(gid)}, {"badge", "1"}})), "Only founder accounts can do that.");
    // The founder flag is set directly in the database.
    dbExec("UPDATE users SET founder = 1 WHERE name = 'ann'");

    auto made = ok(ann, pkt("guild_official", {{"gid", id(gid)}, {"on", "1"}}));
    EXPECT_EQ(recordGet(*findRec(made, "sync", "g", "gid", gid), "def"), "1");
    std::vector<Pkt> bobSeen;
    auto* whole = waitFor(bob, bobSeen, "guild", "g", "gid", gid);  // an existing account joins now
    ASSERT_NE(whole, nullptr);
    Account cara = account("cara");  // and a new one on sign-up
    EXPECT_NE(findRec(cara.ready, "g", "gid", gid), nullptr);
    ok(cara, pkt("guild_leave", {{"gid", id(gid)}}));  // people can still leave

    auto badge = ok(ann, pkt("guild_badge", {{"gid", id(gid)}, {"badge", "2"}}));
    EXPECT_EQ(num(findRec(badge, "sync", "g", "gid", gid), "badge"), 2);
    // Badge 2 is accepted, badge 3 is refused.
    EXPECT_EQ(refused(ann, pkt("guild_badge", {{"gid", id(gid)}, {"badge", "3"}})), "That badge doesn't exist.");
    auto off = ok(ann, pkt("guild_official", {{"gid", id(gid)}, {"on", "0"}}));
    // "def" follows the official toggle, 1 when on and 0 when off.
    EXPECT_EQ(recordGet(*findRec(off, "sync", "g", "gid", gid), "def"), "0");
}
