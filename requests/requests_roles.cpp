// Role and member requests.
#include <set>

#include "net/net.h"
#include "state/client_state.h"
#include "state/id_list.h"
#include "requests/requests.h"
#include "state/state_hooks.h"

Pkt roleCreatePkt(int64_t guildId) { return Pkt("role_create").set("gid", guildId); }
void roleCreate(int64_t guildId) { Net::send(roleCreatePkt(guildId)); }

Pkt roleUpdatePkt(int64_t roleId, const Role& edited) {
    Pkt p("role_update");
    // Every editable field of the role is sent, not only the changed ones. hoist goes as 1 or 0.
    p.set("rid", roleId).set("name", edited.name).set("color", edited.color).set("perms", edited.perms);
    p.set("hoist", int32_t(edited.hoist ? 1 : 0)).set("icon", edited.icon);
    return p;
}
void roleUpdate(int64_t roleId, const Role& edited) { Net::send(roleUpdatePkt(roleId, edited)); }

// The direction travels as the integer value of its enum.
Pkt roleMovePkt(int64_t roleId, MoveDir dir) { return Pkt("role_move").set("rid", roleId).set("dir", int32_t(dir)); }
void roleMove(int64_t roleId, MoveDir dir) { Net::send(roleMovePkt(roleId, dir)); }

Pkt roleOrderPkt(int64_t guildId, const std::vector<int64_t>& roleIds) {
    // The complete list of role ids is sent in the given order as one joined field.
    return Pkt("role_order").set("gid", guildId).set("rids", joinIds(roleIds));
}
void roleOrder(int64_t guildId, const std::vector<int64_t>& roleIds) { Net::send(roleOrderPkt(guildId, roleIds)); }

Pkt roleDeletePkt(int64_t roleId) { return Pkt("role_delete").set("rid", roleId); }
void roleDelete(int64_t roleId) { Net::send(roleDeletePkt(roleId)); }

// Builds the member's full role set, not a change. It starts from the roles cached for that guild
// and user, which are empty when either is unknown, then adds or removes roleId. Example: cached
// {3,7} with 5 ticked gives {3,5,7}, and unticking 7 gives {3}. The set keeps ids sorted and
// unique, so ticking a role the member already holds changes nothing.
Pkt memberRolesPkt(int64_t guildId, int64_t userId, int64_t roleId, bool ticked) {
    std::set<int64_t> roles;
    if (auto table = clientState.members.find(guildId); table != clientState.members.end())
        if (auto m = table->second.find(userId); m != table->second.end()) roles.insert(m->second.roles.begin(), m->second.roles.end());
    if (ticked) roles.insert(roleId);
    else roles.erase(roleId);
    return Pkt("member_roles").set("gid", guildId).set("uid", userId).set("rids", joinIds({roles.begin(), roles.end()}));
}
void memberRoles(int64_t guildId, int64_t userId, int64_t roleId, bool ticked) {
    Net::send(memberRolesPkt(guildId, userId, roleId, ticked));
}

Pkt kickPkt(int64_t guildId, int64_t userId) { return Pkt("kick").set("gid", guildId).set("uid", userId); }
void kick(int64_t guildId, int64_t userId) {
    Net::send(kickPkt(guildId, userId));
    // Kicking closes the open modal after sending. ban and unban leave it open.
    askCloseModal();
}

Pkt banPkt(int64_t guildId, int64_t userId, const std::string& reason) {
    return Pkt("ban").set("gid", guildId).set("uid", userId).set("reason", reason);
}
void ban(int64_t guildId, int64_t userId, const std::string& reason) { Net::send(banPkt(guildId, userId, reason)); }

Pkt unbanPkt(int64_t guildId, int64_t userId) { return Pkt("unban").set("gid", guildId).set("uid", userId); }
void unban(int64_t guildId, int64_t userId) { Net::send(unbanPkt(guildId, userId)); }
