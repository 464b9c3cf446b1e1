// Every community request tried by someone without the right to it: a signed-out
// connection, a non-member, a member without the permission, a moderator acting on
// someone ranked above. Each gets "error" under the request's own ctx, and the database
// is exactly as it was.
#include "tests/native/community_fixture.h"

namespace {

// Formats an integer id as decimal text for a packet field.
std::string id(int64_t v) { return std::to_string(v); }

// Seven bits from 0x4 through 0x100, which sum to 0x1FC. Bits 0x1 and 0x2 are left out, and one
// case below adds 0x2 to ask for a bit the moderator lacks.
constexpr int64_t kModPerms = 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100;

}  // namespace

TEST_F(ServerCommunity, EveryRequestIsRefusedWithoutTheRightAndChangesNothing) {
    Account olga = account("olga"), hugo = account("hugo"), mona = account("mona"), pete = account("pete"),
            xena = account("xena"), bert = account("bert");
    // A connection that is greeted but never signed in. Its empty name is what the trace below
    // uses to label it.
    Account anon;
    anon.c = greeted();

    const int64_t gid = createGuild(olga, "Fortress");
    const std::string code = inviteCode(olga, gid);
    // Everyone but xena joins, so xena is the non-member. bert joins here only so he can be banned
    // below.
    for (Account* a : {&hugo, &mona, &pete, &bert}) join(*a, code);
    // Creates a role and gives it the moderation mask. The roles are made in the order the ranking
    // comment below gives: Senior, Mod, then Low.
    auto role = [&](const char* name) {
        const int64_t rid = toInt(ok(olga, pkt("role_create", {{"gid", id(gid)}})).back().get("rid"));
        ok(olga, pkt("role_update", {{"rid", id(rid)}, {"name", name}, {"perms", id(kModPerms)}, {"hoist", "0"}}));
        return rid;
    };
    const int64_t senior = role("Senior"), mod = role("Mod"), low = role("Low");  // ranks: senior > mod > low
    // hugo gets Senior and mona gets Mod. pete keeps only the default role, which makes him the
    // member without permissions.
    ok(olga, pkt("member_roles", {{"gid", id(gid)}, {"uid", id(hugo.uid)}, {"rids", id(senior)}}));
    ok(olga, pkt("member_roles", {{"gid", id(gid)}, {"uid", id(mona.uid)}, {"rids", id(mod)}}));
    const int64_t vault =
        toInt(ok(olga, pkt("channel_create", {{"gid", id(gid)}, {"name", "vault"}, {"type", "text"}})).back().get("cid"));
    // vault becomes private to Senior, so mona, who ranks below, may not touch it.
    ok(olga, pkt("channel_update", {{"cid", id(vault)}, {"name", "vault"}, {"priv", "1"}, {"roles", id(senior)}}));
    const int64_t general = channelNamed(freshReady("olga"), "general");
    // The ban makes bert's join fail. The block lets bert refuse pete's friend request and direct
    // message.
    ok(olga, pkt("ban", {{"gid", id(gid)}, {"uid", id(bert.uid)}, {"reason", ""}}));
    ok(bert, pkt("block", {{"uid", id(pete.uid)}}));
    // Drains the pushes caused by the setup, so the final drain can only show what the refused
    // requests caused.
    for (Account* a : {&olga, &hugo, &mona, &pete, &xena, &bert, &anon}) drain(*a, 500);

    const std::string g = id(gid);
    struct Case {
        Account* who;
        Pkt p;
    };
    const Case cases[] = {
        {&anon, pkt("guild_create", {{"name", "Mine"}})},
        {&bert, pkt("guild_join", {{"code", code}})},
        {&pete, pkt("guild_update", {{"gid", g}, {"name", "Renamed"}, {"desc", ""}})},
        {&xena, pkt("guild_update", {{"gid", g}, {"name", "Renamed"}})},
        {&pete, pkt("guild_welcome", {{"gid", g}, {"jon", "1"}, {"jcid", id(general)}})},
        {&mona, pkt("guild_welcome", {{"gid", g}, {"ar", id(senior)}})},
        {&olga, pkt("guild_badge", {{"gid", g}, {"badge", "1"}})},
        {&olga, pkt("guild_official", {{"gid", g}, {"on", "1"}})},
        {&olga, pkt("guild_leave", {{"gid", g}})},
        {&xena, pkt("guild_leave", {{"gid", g}})},
        {&mona, pkt("guild_delete", {{"gid", g}})},
        {&mona, pkt("transfer", {{"gid", g}, {"uid", id(mona.uid)}})},
        {&pete, pkt("channel_create", {{"gid", g}, {"name", "mine"}, {"type", "text"}})},
        {&xena, pkt("channel_create", {{"gid", g}, {"name", "mine"}, {"type", "text"}})},
        {&pete, pkt("channel_update", {{"cid", id(general)}, {"name", "renamed"}})},
        {&mona, pkt("channel_update", {{"cid", id(vault)}, {"name", "open"}, {"priv", "0"}})},
        {&pete, pkt("channel_move", {{"cid", id(general)}, {"dir", "1"}})},
        {&pete, pkt("channel_order", {{"gid", g}, {"order", id(vault) + "," + id(general)}})},
        {&mona, pkt("channel_order", {{"gid", g}, {"order", id(vault) + "," + id(general)}})},
        {&pete, pkt("channel_delete", {{"cid", id(general)}})},
        {&mona, pkt("channel_delete", {{"cid", id(vault)}})},
        {&pete, pkt("role_create", {{"gid", g}})},
        {&xena, pkt("role_create", {{"gid", g}})},
        {&mona, pkt("role_update", {{"rid", id(senior)}, {"name", "Mine"}, {"perms", "0"}})},
        {&mona, pkt("role_update", {{"rid", id(low)}, {"name", "Low"}, {"perms", id(kModPerms | 0x2)}})},
        {&pete, pkt("role_update", {{"rid", id(low)}, {"name", "Low"}, {"perms", "0"}})},
        {&mona, pkt("role_move", {{"rid", id(low)}, {"dir", "-1"}})},
        {&pete, pkt("role_move", {{"rid", id(low)}, {"dir", "1"}})},
        {&mona, pkt("role_order", {{"gid", g}, {"rids", id(low) + "," + id(senior) + "," + id(mod)}})},
        {&pete, pkt("role_order", {{"gid", g}, {"rids", id(senior) + "," + id(low) + "," + id(mod)}})},
        {&mona, pkt("role_delete", {{"rid", id(senior)}})},
        {&mona, pkt("role_delete", {{"rid", id(mod)}})},
        {&pete, pkt("role_delete", {{"rid", id(low)}})},
        {&mona, pkt("member_roles", {{"gid", g}, {"uid", id(pete.uid)}, {"rids", id(senior)}})},
        {&mona, pkt("member_roles", {{"gid", g}, {"uid", id(hugo.uid)}, {"rids", ""}})},
        {&pete, pkt("member_roles", {{"gid", g}, {"uid", id(pete.uid)}, {"rids", id(low)}})},
        {&mona, pkt("kick", {{"gid", g}, {"uid", id(hugo.uid)}})},
        {&mona, pkt("kick", {{"gid", g}, {"uid", id(olga.uid)}})},
        {&pete, pkt("kick", {{"gid", g}, {"uid", id(mona.uid)}})},
        {&mona, pkt("ban", {{"gid", g}, {"uid", id(hugo.uid)}, {"reason", "no"}})},
        {&pete, pkt("ban", {{"gid", g}, {"uid", id(mona.uid)}, {"reason", "no"}})},
        {&pete, pkt("unban", {{"gid", g}, {"uid", id(bert.uid)}})},
        {&xena, pkt("unban", {{"gid", g}, {"uid", id(bert.uid)}})},
        {&pete, pkt("bans_list", {{"gid", g}})},
        {&xena, pkt("bans_list", {{"gid", g}})},
        {&xena, pkt("invite_create", {{"gid", g}})},
        {&pete, pkt("invite_revoke", {{"code", code}})},
        {&pete, pkt("invites_list", {{"gid", g}})},
        {&xena, pkt("invites_get", {{"gid", g}})},
        {&anon, pkt("invite_info", {{"code", code}})},
        {&pete, pkt("friend_add", {{"username", "bert"}})},
        {&anon, pkt("friend_add", {{"username", "pete"}})},
        {&pete, pkt("friend_accept", {{"uid", id(xena.uid)}})},
        {&pete, pkt("friend_remove", {{"uid", id(xena.uid)}})},
        {&anon, pkt("block", {{"uid", id(pete.uid)}})},
        {&pete, pkt("dm_open", {{"uid", id(bert.uid)}, {"call", "0"}})},
        {&anon, pkt("dm_open", {{"uid", id(pete.uid)}, {"call", "0"}})},
        {&anon, pkt("profile_get", {{"uid", id(pete.uid)}, {"gid", "0"}})},
        {&anon, pkt("profile", {{"display", "Anon"}})},
        {&anon, pkt("set_avatar", {{"fid", "5"}})},
        {&anon, pkt("set_banner_img", {{"fid", "5"}})},
        {&anon, pkt("badges_set", {{"hidden", "1"}})},
        {&anon, pkt("presence", {{"status", "dnd"}, {"custom", ""}})},
        {&pete, pkt("export", {{"password", "Wrong-Pass-77"}, {"code", ""}})},
        {&pete, pkt("delete_account", {{"password", "Wrong-Pass-77"}, {"code", ""}})},
    };

    // A snapshot of the whole database, taken after setup. Every refused case is compared against
    // it.
    const std::string before = dbSnapshot();
    std::set<std::string> types;
    for (const Case& k : cases) {
        // The trace names the request and who sent it, so a failure points at the exact case.
        SCOPED_TRACE(k.p.type + " by " + (k.who->name.empty() ? "a signed-out connection" : k.who->name));
        types.insert(k.p.type);
        auto got = request(*k.who, k.p);
        ASSERT_FALSE(got.empty());
        // Whatever other packets come back, the last one must be an error carrying a message.
        EXPECT_EQ(got.back().type, "error");
        EXPECT_FALSE(got.back().get("msg").empty());
        // None of the replies may be a guild, remove or sync push, which would mean something
        // changed.
        for (const Pkt& q : got) EXPECT_TRUE(q.type != "guild" && q.type != "remove" && q.type != "sync") << q.type;
        // Checking the snapshot after each case ties any change to the case that caused it.
        EXPECT_EQ(dbSnapshot(), before);
    }
    // Several request types are tried more than once, so the set counts distinct types. It must
    // come to 42.
    EXPECT_EQ(types.size(), 42u);  // every request of the community catalogue
    for (Account* a : {&olga, &hugo, &mona, &pete, &xena, &bert})
        for (const Pkt& q : drain(*a, 200)) ADD_FAILURE() << a->name << " was told of a change: " << q.type;
}

// Malformed fields never reach the database: each is refused with a message.
TEST_F(ServerCommunity, MalformedFieldsAreRefused) {
    Account ann = account("ann");
    const int64_t gid = createGuild(ann, "Guild");
    const std::string g = id(gid);
    const int64_t general = channelNamed(freshReady("ann"), "general");
    // The setup pushes are read first, so they do not mix with the refusal replies.
    drain(ann);
    const std::string before = dbSnapshot();
    // The cases cover: a name that is blank after trimming or too long, a non-numeric id, a path
    // as an icon, invalid UTF-8, unknown or zero ids, a text channel used as a parent, an
    // out-of-range slow mode, a non-0/1 flag, an oversized order list, an injection-shaped invite
    // code, acting on oneself, and a packet with no record.
    const Pkt cases[] = {
        pkt("guild_create", {{"name", "   "}}),
        pkt("guild_create", {{"name", std::string(101, 'n')}}),
        pkt("guild_update", {{"gid", g + "x"}, {"name", "ok"}}),
        pkt("guild_update", {{"gid", g}, {"name", "ok"}, {"icon", "../../etc/passwd"}}),
        pkt("guild_update", {{"gid", g}, {"name", std::string("bad\xff utf8")}}),
        pkt("guild_welcome", {{"gid", g}, {"ar", "1,x"}}),
        pkt("guild_welcome", {{"gid", g}, {"jon", "1"}, {"jcid", "0"}}),
        pkt("channel_create", {{"gid", g}, {"name", "x"}, {"type", "dm"}}),
        pkt("channel_create", {{"gid", g}, {"name", "x"}, {"type", "text"}, {"parent", id(general)}}),
        pkt("channel_update", {{"cid", id(general)}, {"name", "x"}, {"slow", "21601"}}),
        pkt("channel_update", {{"cid", id(general)}, {"name", "x"}, {"roles", "999999"}}),
        pkt("channel_update", {{"cid", id(general)}, {"name", "x"}, {"priv", "yes"}}),
        pkt("channel_order", {{"gid", g}, {"order", std::string(70000, '1')}}),
        pkt("role_update", {{"rid", "-4"}, {"name", "x"}}),
        pkt("member_roles", {{"gid", g}, {"uid", "99999"}, {"rids", ""}}),
        pkt("kick", {{"gid", g}, {"uid", "0"}}),
        pkt("ban", {{"gid", g}, {"uid", "99999"}, {"reason", ""}}),
        pkt("invite_revoke", {{"code", "' OR 1=1 --"}}),
        pkt("guild_join", {{"code", std::string(40, 'a')}}),
        pkt("friend_add", {{"username", "ann"}}),
        pkt("friend_add", {{"username", std::string(300, 'z')}}),
        pkt("dm_open", {{"uid", id(ann.uid)}, {"call", "0"}}),
        pkt("profile_get", {{"uid", "99999"}}),
        Pkt("guild_delete"),  // no record at all
    };
    for (const Pkt& p : cases) {
        // The trace adds the number of fields in the first record, or nothing for the packet that
        // has no record.
        SCOPED_TRACE(p.type + " " + (p.records.empty() ? "" : std::to_string(p.records[0].size()) + " fields"));
        // refused returns the error text, which must not be empty.
        EXPECT_FALSE(refused(ann, p).empty());
    }
    // One comparison at the end is enough here, since every case must leave the database
    // untouched.
    EXPECT_EQ(dbSnapshot(), before);
}
