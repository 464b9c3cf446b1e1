// The invite card's look-up: what a code tells members and strangers, codes that lead
// nowhere, and the per-account limit on look-ups.
#include "tests/native/community_fixture.h"

namespace {

std::string id(int64_t v) { return std::to_string(v); }

// Sends "invite_info" and returns its answer: the "invite_info" packet, or the "error"
// under its ctx. Other packets in between (presence, records) are skipped.
Pkt inviteInfo(Account& a, const std::string& code) {
    a.c->send(pkt("invite_info", {{"code", code}}));
    for (;;) {
        auto q = a.c->recv(5000);
        if (!q) return Pkt("(nothing)");
        if (q->type == "invite_info" || (q->type == "error" && q->get("ctx") == "invite_info")) return *q;
    }
}

// Waits until `viewer` is told that `uid` shows `status`.
bool seesStatus(Account& viewer, int64_t uid, const std::string& status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
        if (auto q = viewer.c->recv(200))
            if (auto* r = findRec(*q, "u", "uid", uid); r && recordGet(*r, "status") == status) return true;
    return false;
}

}  // namespace

TEST_F(ServerCommunity, InviteInfoCountsOnlineMembersAndSaysWhetherTheAskerJoined) {
    Account ann = account("ann"), carl = account("carl"), dora = account("dora"), eve = account("eve");
    const int64_t gid = createGuild(ann, "Harbour");
    const std::string code = inviteCode(ann, gid);
    join(carl, code);
    join(dora, code);
    dbExec("UPDATE guilds SET icon = '4242', badge = 2 WHERE id = " + id(gid));
    drain(ann);

    // carl leaves (offline), dora turns invisible: only ann counts as online.
    carl.c->close();
    ASSERT_TRUE(seesStatus(ann, carl.uid, "offline"));
    dora.c->send(pkt("presence", {{"status", "invisible"}, {"custom", ""}}));
    ASSERT_TRUE(seesStatus(ann, dora.uid, "offline"));

    // A stranger, with the code padded as a paste might leave it.
    Pkt seen = inviteInfo(eve, "  " + code + "\n");
    ASSERT_EQ(seen.type, "invite_info");
    ASSERT_EQ(seen.records.size(), 1u);
    EXPECT_EQ(seen.records[0], (Pkt::Record{{"code", code},
                                            {"bad", "0"},
                                            {"name", "Harbour"},
                                            {"online", "1"},
                                            {"members", "3"},
                                            {"joined", "0"},
                                            {"gid", id(gid)},
                                            {"icon", "4242"},
                                            {"badge", "2"}}));

    // A member gets the same card marked as joined; dora back online counts again.
    dora.c->send(pkt("presence", {{"status", "idle"}, {"custom", ""}}));
    ASSERT_TRUE(seesStatus(ann, dora.uid, "idle"));
    Pkt member = inviteInfo(dora, code);
    ASSERT_EQ(member.type, "invite_info");
    EXPECT_EQ(member.get("joined"), "1");
    EXPECT_EQ(member.get("online"), "2");
    EXPECT_EQ(member.get("members"), "3");
    EXPECT_EQ(member.get("gid"), id(gid));

    // Without an icon the key is there and empty.
    dbExec("UPDATE guilds SET icon = '' WHERE id = " + id(gid));
    Pkt plain = inviteInfo(eve, code);
    ASSERT_EQ(plain.records.size(), 1u);
    EXPECT_EQ(plain.records[0].count("icon"), 1u);
    EXPECT_EQ(plain.get("icon"), "");
}

TEST_F(ServerCommunity, InviteInfoAnswersBadForCodesThatLeadNowhere) {
    Account ann = account("ann"), eve = account("eve");
    const int64_t gid = createGuild(ann, "Harbour");
    const std::string expired = inviteCode(ann, gid), revoked = inviteCode(ann, gid), live = inviteCode(ann, gid);
    ok(ann, pkt("invite_revoke", {{"code", revoked}}), "invite_delete");
    const int64_t gone = createGuild(ann, "Gone");
    const std::string orphan = inviteCode(ann, gone);
    ok(ann, pkt("guild_delete", {{"gid", id(gone)}}));
    // Expired but still stored (creating an invite would have pruned it).
    dbExec("UPDATE invites SET expires = 1 WHERE code = '" + expired + "'");

    const struct {
        std::string sent, echoed;
    } cases[] = {
        {expired, expired},
        {revoked, revoked},
        {orphan, orphan},
        {"Zz9Zz9Zz", "Zz9Zz9Zz"},  // well formed, never issued
        {" abc ", "abc"},          // too short once trimmed
        {std::string(33, 'a'), std::string(33, 'a')},
        {"' OR 1=1 --", "' OR 1=1 --"},
        {"", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("code \"" + k.sent + "\"");
        Pkt got = inviteInfo(eve, k.sent);
        ASSERT_EQ(got.type, "invite_info");
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_EQ(got.records[0], (Pkt::Record{{"code", k.echoed}, {"bad", "1"}}));
    }
    // The live code among them still works.
    EXPECT_EQ(inviteInfo(eve, live).get("bad"), "0");

    // Signed out: refused like every community request.
    Account anon;
    anon.c = greeted();
    Pkt refused = inviteInfo(anon, live);
    EXPECT_EQ(refused.type, "error");
    EXPECT_FALSE(refused.get("msg").empty());
}

namespace {

struct ServerInviteLimit : ServerCommunity {
    void SetUp() override { start({"--limit-invite", "3"}); }
};

}  // namespace

TEST_F(ServerInviteLimit, InviteLookUpsAreLimitedPerAccount) {
    Account ann = account("ann"), eve = account("eve");
    const std::string code = inviteCode(ann, createGuild(ann, "Harbour"));
    // Misses and hits use up the same allowance.
    EXPECT_EQ(inviteInfo(eve, "Guess001").get("bad"), "1");
    EXPECT_EQ(inviteInfo(eve, "Guess002").get("bad"), "1");
    EXPECT_EQ(inviteInfo(eve, code).get("bad"), "0");
    Pkt over = inviteInfo(eve, code);
    EXPECT_EQ(over.type, "error");
    EXPECT_EQ(over.get("msg"), "Too many invite look-ups. Wait a minute and try again.");
    EXPECT_EQ(inviteInfo(eve, "Guess003").type, "error");
    // Another account has its own allowance.
    EXPECT_EQ(inviteInfo(ann, code).get("bad"), "0");
}
