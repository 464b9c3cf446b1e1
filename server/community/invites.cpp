// Invites: 8 letters and digits, valid for 7 days; creating needs "Create invites", seeing
// and revoking them "Manage server". Rows of "invites": a header {gid}, then {code, uid,
// name, uses, expires} per invite (expires in Unix seconds). Joining by code ends here too.
#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/request.h"
#include "server/secrets.h"
#include "net/perm_bits.h"

namespace {

// Seven days, counted in seconds.
constexpr int64_t kInviteLifetime = 7 * 24 * 3600;
constexpr size_t kCodeLength = 8;
constexpr const char* kBadInvite = "This invite is invalid or has expired.";

std::string newCode() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string code;
    // The alphabet has 62 characters once the terminating NUL is excluded by "- 1", so each of the
    // 8 positions takes one of 62 values.
    for (size_t i = 0; i < kCodeLength; ++i) code += kAlphabet[randomBelow(sizeof kAlphabet - 1)];
    return code;
}

// 4 to 32 ASCII letters and digits, as the client recognises them.
bool validCode(const std::string& code) {
    // Malformed codes are rejected here, before any database query runs.
    if (code.size() < 4 || code.size() > 32) return false;
    for (char ch : code)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    return true;
}

void pruneExpiredInvites(Db& db) {
    Stmt q(db, "DELETE FROM invites WHERE expires <= ?1");
    // Expired invites are pruned before counting, so they don't count against a server's limit.
    q.bind(1, nowSeconds());
    q.run();
}

Pkt invitesPacket(Db& db, int64_t gid) {
    Pkt out("invites");
    out.records.push_back({{"gid", std::to_string(gid)}});
    // Rows are ordered by expiry, soonest first. The inner join leaves out invites whose creator
    // has no user row, and the expiry condition hides expired invites that haven't been pruned
    // yet.
    Stmt q(db, "SELECT i.code, i.creator, u.name, i.uses, i.expires FROM invites i JOIN users u ON u.id = i.creator "
               "WHERE i.gid = ?1 AND i.expires > ?2 ORDER BY i.expires");
    q.bind(1, gid).bind(2, nowSeconds());
    while (q.row())
        out.records.push_back({{"code", q.text(0)}, {"uid", std::to_string(q.i64(1))}, {"name", q.text(2)},
                               {"uses", std::to_string(q.i64(3))}, {"expires", std::to_string(q.i64(4))}});
    return out;
}

// The server of a live invite; 0 when there is none.
int64_t inviteGuild(Db& db, const std::string& code) {
    // A malformed code returns 0, the same result as an unknown or expired one.
    if (!validCode(code)) return 0;
    Stmt q(db, "SELECT gid FROM invites WHERE code = ?1 AND expires > ?2");
    q.bind(1, code).bind(2, nowSeconds());
    return q.row() ? q.i64(0) : 0;
}

}  // namespace

void onInviteCreate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermCreateInvites)) return;
    Db& db = s.accounts.db;
    pruneExpiredInvites(db);
    Stmt count(db, "SELECT COUNT(*) FROM invites WHERE gid = ?1");
    count.bind(1, v->g.id);
    // A missing count row is not treated as reaching the limit.
    if (count.row() && count.i64(0) >= kMaxInvitesPerGuild)
        return sendError(s, c, p.type, "This server has too many invites. Revoke some first.");
    count.reset();
    // A failed insert is retried with a fresh code, up to five times; if all five fail, the sender
    // gets kServerFailed.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string code = newCode();
        Stmt q(db, "INSERT INTO invites (code, gid, creator, expires) VALUES (?1, ?2, ?3, ?4)");
        q.bind(1, code).bind(2, v->g.id).bind(3, me->id).bind(4, nowSeconds() + kInviteLifetime);
        if (!q.run()) continue;
        Pkt out("invite");
        out.set("code", code).set("gid", v->g.id);
        sendPkt(s, c, out);
        return;
    }
    sendError(s, c, p.type, kServerFailed);
}

// Answered under "invite_delete", the name the client listens for, with a fresh list.
void onInviteRevoke(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    const std::string code = p.get("code");
    // The server comes from the invite itself rather than from the packet, so the permission check
    // applies to the server the invite belongs to.
    const int64_t gid = inviteGuild(db, code);
    if (!gid) return sendError(s, c, p.type, kBadInvite);
    auto v = memberGuild(s, c, p, me->id, gid);
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageServer)) return;
    Stmt q(db, "DELETE FROM invites WHERE code = ?1");
    q.bind(1, code);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    sendOk(s, c, "invite_delete", "Invite revoked.");
    sendPkt(s, c, invitesPacket(db, gid));
}

// "invites_list" and "invites_get" alike.
void onInvitesList(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageServer)) return;
    sendPkt(s, c, invitesPacket(s.accounts.db, v->g.id));
}

void onGuildJoin(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    const std::string code = trimmed(p.get("code"));
    const int64_t gid = inviteGuild(db, code);
    // The server is loaded before the join, so the change can be worked out from it and sent
    // afterwards.
    auto before = gid ? loadGuild(db, gid) : std::nullopt;
    if (!before) return sendError(s, c, p.type, kBadInvite);
    if (before->member(me->id)) return sendError(s, c, p.type, "You're already in that server.");
    if (isBanned(db, gid, me->id)) return sendError(s, c, p.type, "You're banned from that server.");
    if (guildCount(db, me->id) >= kMaxGuildsPerUser)
        return sendError(s, c, p.type, "You're in too many servers. Leave one first.");
    // The membership and the use count change together; a failure in either returns an error
    // before the commit.
    Transaction tx(db);
    Stmt uses(db, "UPDATE invites SET uses = uses + 1 WHERE code = ?1");
    uses.bind(1, code);
    if (!addMember(db, gid, me->id, nowSeconds()) || !uses.run() || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *before);
    sendOk(s, c, p.type, "Joined " + before->g.name + ".", {{"gid", std::to_string(gid)}});
}
