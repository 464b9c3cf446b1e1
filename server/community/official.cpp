// Founder accounts: the server badge and the official server.
#include "server/community/official.h"

#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/request.h"

namespace {

// The founder flag decides both requests; the founder must also be in the server.
std::optional<GuildView> founderGuild(Server& s, Conn& c, const Pkt& p, User& me) {
    // The founder check runs only when the guild lookup succeeded; an empty lookup result passes
    // straight through.
    auto v = memberGuild(s, c, p, me.id, idField(p, "gid"));
    if (v && !me.founder) {
        sendError(s, c, p.type, "Only founder accounts can do that.");
        return std::nullopt;
    }
    return v;
}

}  // namespace

void joinOfficialGuilds(Server& s, int64_t uid) {
    Db& db = s.accounts.db;
    std::vector<int64_t> gids;
    {
        // The ids are collected and this statement is closed before any guild is loaded or
        // changed.
        Stmt q(db, "SELECT id FROM guilds WHERE official = 1 ORDER BY id");
        while (q.row()) gids.push_back(q.i64(0));
    }
    for (int64_t gid : gids) {
        auto before = loadGuild(db, gid);
        // The view is loaded before the insert. Accounts that are already members or are banned
        // are skipped.
        if (!before || before->member(uid) || isBanned(db, gid, uid)) continue;
        // Each server gets its own transaction, so a failure in one server does not stop the joins
        // already committed in others.
        Transaction tx(db);
        if (addMember(db, gid, uid, nowSeconds()) && tx.commit()) publishGuildAfter(s, *before);
    }
}

void onGuildBadge(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = founderGuild(s, c, p, *me);
    if (!v) return;
    auto badge = intField(p, "badge", 0, 2);
    if (!badge) return sendError(s, c, p.type, "That badge doesn't exist.");
    Stmt q(s.accounts.db, "UPDATE guilds SET badge = ?1 WHERE id = ?2");
    q.bind(1, *badge).bind(2, v->g.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "");
}

// Turning it on makes every existing account a member (except those banned from it).
void onGuildOfficial(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = founderGuild(s, c, p, *me);
    if (!v) return;
    auto on = flagField(p, "on");
    if (!on) return sendError(s, c, p.type, "Say whether the server should be official.");
    Db& db = s.accounts.db;
    // The flag change and the mass insert commit together.
    Transaction t(db);
    Stmt q(db, "UPDATE guilds SET official = ?1 WHERE id = ?2");
    // Turning the flag off removes nobody; members added earlier stay.
    q.bind(1, int64_t(*on)).bind(2, v->g.id);
    bool ok = q.run();
    if (ok && *on) {
        // Any account that is not banned here is added with the current time. Rows that would
        // break a uniqueness constraint are skipped rather than failing the statement.
        Stmt all(db, "INSERT OR IGNORE INTO members (gid, uid, joined) SELECT ?1, id, ?2 FROM users "
                     "WHERE id NOT IN (SELECT uid FROM bans WHERE gid = ?1)");
        all.bind(1, v->g.id).bind(2, nowSeconds());
        ok = all.run();
    }
    if (!ok || !t.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, *on ? "This is now the official server." : "This server is no longer official.");
}
