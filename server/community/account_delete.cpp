// Deleting an account: each server it owns passes to the member who joined next (or goes
// when no one else is in it), it leaves every other server, its relationships go, and its
// direct conversations stay for the other side. Every session ends with "account_deleted".
#include <set>

#include "server/community/confirm.h"
#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/relations.h"
#include "server/community/request.h"
#include "server/log.h"

namespace {

// The member who joined earliest after the owner; 0 when there is none.
int64_t nextOwner(const GuildView& v) {
    const MemberRow* best = nullptr;
    for (const auto& [uid, m] : v.members)
        if (uid != v.g.owner && (!best || m.joined < best->joined || (m.joined == best->joined && uid < best->uid)))
            best = &m;
    return best ? best->uid : 0;
}

bool detach(Db& db, const GuildView& v, int64_t uid) {
    if (v.g.owner == uid) {
        const int64_t heir = nextOwner(v);
        Stmt q(db, heir ? "UPDATE guilds SET owner = ?1 WHERE id = ?2" : "DELETE FROM guilds WHERE id = ?2");
        if (heir) q.bind(1, heir);
        q.bind(2, v.g.id);
        if (!q.run()) return false;
        if (!heir) return true;
    }
    return removeMember(db, v.g.id, uid);
}

void deleteAccount(Server& s, Conn& c, const User& u) {
    Db& db = s.accounts.db;
    std::vector<GuildView> before;
    for (int64_t gid : guildsOf(db, u.id))
        if (auto v = loadGuild(db, gid)) before.push_back(std::move(*v));
    const auto relations = relationsOf(db, u.id);
    std::set<int64_t> related;
    for (const auto& [other, state] : relations) related.insert(other);
    {
        Stmt q(db, "SELECT uid FROM relations WHERE other = ?1");
        q.bind(1, u.id);
        while (q.row()) related.insert(q.i64(0));
    }
    Transaction tx(db);
    bool ok = true;
    for (const GuildView& v : before) ok = ok && detach(db, v, u.id);
    Stmt del(db, "DELETE FROM users WHERE id = ?1");
    del.bind(1, u.id);
    if (!ok || !del.run() || !tx.commit()) return sendError(s, c, "delete_account", kServerFailed);
    logLine("account %lld deleted", (long long)u.id);

    for (Conn* own : connsOf(s, u.id)) {
        setConnUser(s, *own, 0);
        own->auth.sessionId = 0;
        sendPkt(s, *own, Pkt("account_deleted"));
    }
    for (const GuildView& v : before) publishGuildAfter(s, v);
    Pkt gone("remove");
    gone.records.push_back({{"k", "f"}, {"uid", std::to_string(u.id)}});
    for (int64_t other : related) sendToUser(s, other, gone);
}

}  // namespace

void onDeleteAccount(Server& s, Conn& c, const Pkt& p) {
    confirmAccount(s, c, p, [&s](Conn& conn, const User& u) { deleteAccount(s, conn, u); });
}
