// A member's roles, and removing a member.
#include <algorithm>
#include <iterator>

#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

// "rids" is the member's whole new role list; every role added or taken away must be one
// the actor ranks above.
void onMemberRoles(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageRoles)) return;
    auto target = idField(p, "uid");
    const MemberRow* m = target ? v->member(*target) : nullptr;
    if (!m) return sendError(s, c, p.type, "That user isn't a member of this server.");
    auto rids = idListField(p, "rids");
    if (!rids) return sendError(s, c, p.type, "That role list isn't valid.");
    std::vector<int64_t> changed;
    // Both lists must be ascending for this and for the binary_search below; member roles are
    // loaded ordered by rid. Example: current {3,5} and new {5,7} give changed {3,7}.
    std::set_symmetric_difference(m->roles.begin(), m->roles.end(), rids->begin(), rids->end(),
                                  std::back_inserter(changed));
    // Every change is checked before any write, so one forbidden role rejects the whole request
    // with nothing altered. The default role is never listed on members, so it can never appear as
    // a change.
    for (int64_t rid : changed) {
        const RoleRow* r = v->role(rid);
        if (!r || r->isDefault) return sendError(s, c, p.type, kNoRole);
        if (!outranksRole(*v, me->id, *r))
            return sendError(s, c, p.type, "You can only give or take away roles below your highest role.");
    }
    Db& db = s.accounts.db;
    // The inserts and deletes for all changed roles commit together or not at all.
    Transaction tx(db);
    for (int64_t rid : changed) {
        // A changed id found in the new list was only in the new list, so it is added; otherwise
        // it was only in the old list and is removed.
        const bool add = std::binary_search(rids->begin(), rids->end(), rid);
        Stmt q(db, add ? "INSERT INTO member_roles (gid, uid, rid) VALUES (?1, ?2, ?3)"
                       : "DELETE FROM member_roles WHERE gid = ?1 AND uid = ?2 AND rid = ?3");
        q.bind(1, v->g.id).bind(2, *target).bind(3, rid);
        if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    }
    if (!tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "");
}

void onKick(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermKickMembers)) return;
    auto target = idField(p, "uid");
    if (!target || !v->member(*target)) return sendError(s, c, p.type, "That user isn't a member of this server.");
    // Tested before rank so self gets this message; the rank check would also refuse, because it
    // is strict and refuses an owner target.
    if (*target == me->id) return sendError(s, c, p.type, "You can't kick yourself. Leave the server instead.");
    // This is false when the target is the owner, and false when both highest roles are equal.
    if (!outranksMember(*v, me->id, *target))
        return sendError(s, c, p.type, "You can only kick members whose highest role is below yours.");
    if (!removeMember(s.accounts.db, v->g.id, *target)) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "Member kicked.");
}
