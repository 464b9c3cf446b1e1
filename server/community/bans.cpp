// Banning (which also removes the member), unbanning and the list of bans. Rows of "bans":
// a header {gid}, then {uid, name, reason} per ban.
#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

namespace {

constexpr size_t kMaxReason = 512;

Pkt bansPacket(Db& db, int64_t gid) {
    Pkt out("bans");
    out.records.push_back({{"gid", std::to_string(gid)}});
    Stmt q(db, "SELECT b.uid, u.name, b.reason FROM bans b JOIN users u ON u.id = b.uid WHERE b.gid = ?1 "
               "ORDER BY b.created, b.uid LIMIT 5000");
    q.bind(1, gid);
    while (q.row()) out.records.push_back({{"uid", std::to_string(q.i64(0))}, {"name", q.text(1)}, {"reason", q.text(2)}});
    return out;
}

}  // namespace

// A user who is not (or no longer) a member can be banned too, so they cannot come back.
void onBan(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermBanMembers)) return;
    auto target = idField(p, "uid");
    Db& db = s.accounts.db;
    if (!target || !userById(db, *target)) return sendError(s, c, p.type, kNoUser);
    if (*target == me->id) return sendError(s, c, p.type, "You can't ban yourself.");
    if (!outranksMember(*v, me->id, *target))
        return sendError(s, c, p.type, "You can only ban members whose highest role is below yours.");
    auto reason = textField(p, "reason", kMaxReason, false, false);
    if (!reason) return sendError(s, c, p.type, "The reason can be up to 512 characters.");
    if (isBanned(db, v->g.id, *target)) return sendError(s, c, p.type, "That user is already banned.");
    Transaction tx(db);
    Stmt q(db, "INSERT INTO bans (gid, uid, reason, by_uid, created) VALUES (?1, ?2, ?3, ?4, ?5)");
    q.bind(1, v->g.id).bind(2, *target).bind(3, *reason).bind(4, me->id).bind(5, nowSeconds());
    if (!q.run() || !removeMember(db, v->g.id, *target) || !tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "Member banned.");
}

// The client does not ask for the list again, so a fresh one follows the answer.
void onUnban(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermBanMembers)) return;
    auto target = idField(p, "uid");
    Db& db = s.accounts.db;
    if (!target || !isBanned(db, v->g.id, *target)) return sendError(s, c, p.type, "That user isn't banned.");
    Stmt q(db, "DELETE FROM bans WHERE gid = ?1 AND uid = ?2");
    q.bind(1, v->g.id).bind(2, *target);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    sendOk(s, c, p.type, "Ban lifted.");
    sendPkt(s, c, bansPacket(db, v->g.id));
}

void onBansList(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermBanMembers)) return;
    sendPkt(s, c, bansPacket(s.accounts.db, v->g.id));
}
