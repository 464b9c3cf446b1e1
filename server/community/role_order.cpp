// Reordering roles. Positions are handed out again from the slots the roles already hold,
// so a role the mover cannot edit keeps its slot, and one that would change is refused.
#include <algorithm>

#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

namespace {

// Applies `order` (non-default role ids, highest first, every one of them) when the mover
// may place every role that changes position; after an "error" otherwise.
void reorder(Server& s, Conn& c, const Pkt& p, const GuildView& v, int64_t uid, const std::vector<int64_t>& order) {
    std::vector<int64_t> slots;
    for (const RoleRow& r : v.roles)
        if (!r.isDefault) slots.push_back(r.pos);
    std::sort(slots.rbegin(), slots.rend());
    const int64_t top = highestRolePos(v, uid);
    const bool owner = v.g.owner == uid;
    Db& db = s.accounts.db;
    Transaction tx(db);
    for (size_t i = 0; i < order.size(); ++i) {
        const RoleRow& r = *v.role(order[i]);
        if (r.pos == slots[i]) continue;
        if (!owner && (r.pos >= top || slots[i] >= top))
            return sendError(s, c, p.type, "You can only move roles below your highest role.");
        Stmt q(db, "UPDATE roles SET pos = ?1 WHERE id = ?2");
        q.bind(1, slots[i]).bind(2, r.id);
        if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    }
    if (!tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, v);
    sendOk(s, c, p.type, "");
}

// Non-default roles, highest first.
std::vector<int64_t> rankOrder(const GuildView& v) {
    std::vector<const RoleRow*> rs;
    for (const RoleRow& r : v.roles)
        if (!r.isDefault) rs.push_back(&r);
    std::sort(rs.begin(), rs.end(), [](auto* a, auto* b) { return a->pos != b->pos ? a->pos > b->pos : a->id < b->id; });
    std::vector<int64_t> out;
    for (auto* r : rs) out.push_back(r->id);
    return out;
}

}  // namespace

// "dir" -1 moves the role up the list (a higher rank), 1 down.
void onRoleMove(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto rid = idField(p, "rid");
    const int64_t gid = rid ? guildOfRole(s.accounts.db, *rid) : 0;
    auto v = gid ? loadGuild(s.accounts.db, gid) : std::nullopt;
    if (!v || !v->member(me->id)) return sendError(s, c, p.type, kNoRole);
    if (!requirePerm(s, c, p, *v, me->id, PermManageRoles)) return;
    const std::string& dir = p.get("dir");
    if (dir != "-1" && dir != "1") return sendError(s, c, p.type, "Move a role up (-1) or down (1).");
    if (v->role(*rid)->isDefault) return sendError(s, c, p.type, "The default role always stays last.");
    auto order = rankOrder(*v);
    const size_t at = size_t(std::find(order.begin(), order.end(), *rid) - order.begin());
    if ((dir == "-1" && at == 0) || (dir == "1" && at + 1 == order.size()))
        return sendError(s, c, p.type, "That role can't move further.");
    std::swap(order[at], order[dir == "-1" ? at - 1 : at + 1]);
    reorder(s, c, p, *v, me->id, order);
}

// "rids" lists the server's roles highest first; the default role may be listed (last) or not.
void onRoleOrder(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageRoles)) return;
    const std::string& text = p.get("rids");
    if (text.size() > kMaxIdListBytes) return sendError(s, c, p.type, "That order is too long.");
    std::vector<int64_t> order;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        Pkt piece;
        piece.set("rid", text.substr(start, end - start));
        start = end + 1;
        if (piece.get("rid").empty()) continue;
        auto rid = idField(piece, "rid");
        const RoleRow* r = rid ? v->role(*rid) : nullptr;
        if (!r) return sendError(s, c, p.type, kNoRole);
        if (!r->isDefault) order.push_back(*rid);
    }
    auto all = rankOrder(*v), sorted = order;
    std::sort(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    if (sorted != all) return sendError(s, c, p.type, "List every role of the server once.");
    reorder(s, c, p, *v, me->id, order);
}
