// Creating, editing and deleting roles. A role can be changed only by a member with
// "Manage roles" who ranks above it, and only in the permissions that member holds.
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

namespace {

constexpr size_t kMaxRoleName = 100;

// The role named by "rid" in a server the user belongs to, when the user may edit it; after
// an "error" otherwise.
std::optional<std::pair<GuildView, RoleRow>> editableRole(Server& s, Conn& c, const Pkt& p, int64_t uid) {
    // An invalid rid, an unknown role and a role in a server the user is not in all get kNoRole,
    // so they cannot be told apart.
    auto rid = idField(p, "rid");
    const int64_t gid = rid ? guildOfRole(s.accounts.db, *rid) : 0;
    auto v = gid ? loadGuild(s.accounts.db, gid) : std::nullopt;
    if (!v || !v->member(uid)) {
        sendError(s, c, p.type, kNoRole);
        return std::nullopt;
    }
    if (!requirePerm(s, c, p, *v, uid, PermManageRoles)) return std::nullopt;
    // Copied out before the view is moved into the returned pair.
    const RoleRow r = *v->role(*rid);
    if (!outranksRole(*v, uid, r)) {
        sendError(s, c, p.type, "You can only edit roles below your highest role.");
        return std::nullopt;
    }
    return std::make_pair(std::move(*v), r);
}

}  // namespace

// New roles start just above the default role with no permissions.
void onRoleCreate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageRoles)) return;
    // The count includes the default role.
    if (int64_t(v->roles.size()) >= kMaxRolesPerGuild) return sendError(s, c, p.type, "This server has too many roles.");
    Db& db = s.accounts.db;
    Transaction tx(db);
    // Frees position 1 by moving every non-default role there or above up one: positions 1, 2, 3
    // become 2, 3, 4 and the new role takes 1.
    Stmt shift(db, "UPDATE roles SET pos = pos + 1 WHERE gid = ?1 AND is_default = 0 AND pos >= 1");
    shift.bind(1, v->g.id);
    Stmt add(db, "INSERT INTO roles (gid, name, pos) VALUES (?1, 'new role', 1)");
    add.bind(1, v->g.id);
    if (!shift.run() || !add.run()) return sendError(s, c, p.type, kServerFailed);
    // Read right after the insert and before the commit, so it is the id of the new role.
    const int64_t rid = lastInsertId(db);
    if (!tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "", {{"rid", std::to_string(rid)}});
}

// The default role keeps its name; permission bits the editor lacks can be neither given
// nor taken away.
void onRoleUpdate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = editableRole(s, c, p, me->id);
    if (!t) return;
    auto& [v, r] = *t;
    std::string name = r.name;
    // For the default role any "name" field is ignored and the stored name is kept.
    if (!r.isDefault) {
        auto n = textField(p, "name", kMaxRoleName, false, true);
        if (!n || n->empty()) return sendError(s, c, p.type, "Give the role a name of 1 to 100 characters.");
        name = *n;
    }
    // An absent or empty value sets 0 instead of keeping the current setting, since the update
    // below rewrites every column.
    auto color = p.get("color").empty() ? std::optional<int64_t>(0) : intField(p, "color", 0, 0xFFFFFF);
    auto perms = p.get("perms").empty() ? std::optional<int64_t>(0) : intField(p, "perms", 0, AllPermissions);
    auto hoist = flagField(p, "hoist");
    auto icon = p.get("icon").empty() ? std::optional<int64_t>(0) : intField(p, "icon", INT64_MIN, INT64_MAX);
    if (!color || !perms || !hoist || !icon) return sendError(s, c, p.type, "Those role settings aren't valid.");
    // XOR picks the bits that change in either direction, and any of them outside the editor's own
    // permissions refuses the edit. E.g. role perms 0b0011 and request 0b1011: the change is
    // 0b1000, refused when the editor lacks that bit.
    if ((*perms ^ r.perms) & ~guildPerms(v, me->id))
        return sendError(s, c, p.type, "You can only give or take away permissions you have yourself.");
    Stmt q(s.accounts.db, "UPDATE roles SET name = ?1, color = ?2, perms = ?3, hoist = ?4, icon = ?5 WHERE id = ?6");
    q.bind(1, name).bind(2, *color).bind(3, *perms).bind(4, int64_t(*hoist));
    // Icon values outside 1 to 35 are stored as 0 rather than refused.
    q.bind(5, *icon >= 1 && *icon <= 35 ? *icon : 0).bind(6, r.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, v);
    sendOk(s, c, p.type, "Role saved.");
}

void onRoleDelete(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = editableRole(s, c, p, me->id);
    if (!t) return;
    auto& [v, r] = *t;
    if (r.isDefault) return sendError(s, c, p.type, "The default role can't be deleted.");
    std::vector<int64_t> autoRoles;
    // The deleted role is also dropped from the server's automatic roles list, in the same
    // transaction as the delete.
    for (int64_t rid : splitIds(v.g.autoRoles))
        if (rid != r.id) autoRoles.push_back(rid);
    Db& db = s.accounts.db;
    Transaction tx(db);
    Stmt del(db, "DELETE FROM roles WHERE id = ?1");
    del.bind(1, r.id);
    Stmt ar(db, "UPDATE guilds SET auto_roles = ?1 WHERE id = ?2");
    ar.bind(1, joinIds(autoRoles)).bind(2, v.g.id);
    // Short-circuits: after a failed delete neither the list update nor the commit runs.
    if (!del.run() || !ar.run() || !tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, v);
    sendOk(s, c, p.type, "");
}
