/*
 * Answers permission and hierarchy questions for the signed-in user from clientState's guilds,
 * roles and members. The helpers in the anonymous namespace look up members and roles and pick a
 * member's highest role that passes a predicate. guildPerms and highestRolePos build on these
 * helpers, and the can* checks combine hasGuildPerm with a comparison of role positions. Nothing
 * is cached, so each call walks the tables again.
 */
#include "state/permissions.h"

#include <algorithm>
#include <limits>

#include "state/client_state.h"

namespace {

const Member* findMember(int64_t guildId, int64_t userId) {
    auto table = clientState.members.find(guildId);
    if (table == clientState.members.end()) return nullptr;
    auto it = table->second.find(userId);
    return it == table->second.end() ? nullptr : &it->second;
}

const Role* findRole(int64_t roleId) {
    auto it = clientState.roles.find(roleId);
    return it == clientState.roles.end() ? nullptr : &it->second;
}

bool owns(int64_t guildId, int64_t userId) {
    auto g = clientState.guilds.find(guildId);
    return g != clientState.guilds.end() && g->second.owner == userId;
}

// The member's listed role with the highest position among those `wanted` accepts; the first
// one wins a tie.
const Role* highestListedRole(const Member& m, auto wanted, int64_t* roleId = nullptr) {
    const Role* best = nullptr;
    for (int64_t rid : m.roles) {
        const Role* r = findRole(rid);
        // Strict > keeps the earlier role when positions are equal; roleId is rewritten each time
        // best changes, so it ends as the id of the returned role.
        if (r && wanted(*r) && (!best || r->pos > best->pos)) {
            best = r;
            if (roleId) *roleId = rid;
        }
    }
    return best;
}

int64_t me() { return clientState.me.uid; }

// Acting on another member: the permission, and a target ranking below the signed-in user.
bool canActOn(int64_t guildId, int64_t userId, int64_t mask) {
    // Equal positions refuse, so two members whose highest roles share a position cannot act on
    // each other; a non-member target (-1) ranks below any member, even one with no listed roles
    // (0).
    return userId != me() && hasGuildPerm(guildId, mask) && highestRolePos(guildId, userId) < highestRolePos(guildId, me());
}

}  // namespace

int64_t guildPerms(int64_t guildId, int64_t userId) {
    const Member* m = findMember(guildId, userId);
    if (!m) return 0;
    // Membership is checked before ownership, so an owner missing from the member table gets 0.
    if (owns(guildId, userId)) return AllPermissions;
    int64_t base = 0;
    for (const auto& [rid, r] : clientState.roles)  // ascending id: the first default role counts
        if (r.guild == guildId && r.isDefault) {
            base = r.perms;
            break;
        }
    int64_t listed = 0;
    for (int64_t rid : m->roles)
        if (const Role* r = findRole(rid)) listed |= r->perms;
    return combineGuildPerms(false, base, listed);
}

bool hasGuildPerm(int64_t guildId, int64_t mask) {
    // One bit of the mask is enough: with PermKickMembers | PermBanMembers, holding either one
    // passes.
    return guildId != 0 && (guildPerms(guildId, me()) & mask) != 0;
}

int64_t highestRolePos(int64_t guildId, int64_t userId) {
    const Member* m = findMember(guildId, userId);
    if (!m) return -1;
    // The owner ranks above every other member, so canActOn never accepts the owner as a target.
    if (owns(guildId, userId)) return std::numeric_limits<int64_t>::max();
    const Role* best = highestListedRole(*m, [](const Role& r) { return !r.isDefault; });
    // A member holding only the default role ranks 0, the same as a member whose highest role sits
    // at position 0.
    return best ? best->pos : 0;
}

bool isOwner(int64_t guildId) { return owns(guildId, me()); }

int64_t channelPerms(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return 0;
    return c->type == ChannelDm ? DmPermissions : c->perms;
}

std::vector<int64_t> serverRoles(int64_t guildId, bool includeDefault) {
    std::vector<int64_t> ids;
    for (const auto& [rid, r] : clientState.roles)
        if (r.guild == guildId && (includeDefault || !r.isDefault)) ids.push_back(rid);
    // findRole cannot fail, because every id came from the roles table; stable_sort keeps
    // ascending id order among equal positions, the order the map gave them.
    std::stable_sort(ids.begin(), ids.end(), [](int64_t a, int64_t b) { return findRole(a)->pos > findRole(b)->pos; });
    return ids;
}

int64_t memberColour(int64_t guildId, int64_t userId, int64_t fallback) {
    const Member* m = findMember(guildId, userId);
    // Roles with colour 0 are passed over, so a higher uncoloured role does not hide a lower
    // coloured one; a non-member gets the fallback.
    const Role* r = m ? highestListedRole(*m, [](const Role& r) { return r.color != 0; }) : nullptr;
    return r ? r->color : fallback;
}

int64_t memberIcon(int64_t guildId, int64_t userId) {
    // Server 0 skips the lookup; the result is the chosen role's id, written through roleId, not
    // its icon number.
    const Member* m = guildId != 0 ? findMember(guildId, userId) : nullptr;
    int64_t roleId = 0;
    if (m) highestListedRole(*m, [](const Role& r) { return r.icon >= 1 && r.icon <= 35; }, &roleId);
    return roleId;
}

bool canEditRole(int64_t guildId, int64_t roleId) {
    const Role* r = findRole(roleId);
    if (!r || r->isDefault || r->guild != guildId || !hasGuildPerm(guildId, PermManageRoles)) return false;
    // For the owner, highestRolePos is the largest int64_t, so r->pos < it holds for every role
    // except one at exactly that position; isOwner lets that role through as well.
    return isOwner(guildId) || r->pos < highestRolePos(guildId, me());
}

bool canAssignRole(int64_t guildId, int64_t roleId) {
    const Role* r = findRole(roleId);
    if (!r || r->isDefault || r->guild != guildId || !hasGuildPerm(guildId, PermManageRoles)) return false;
    // With no isOwner exception, a non-owner cannot assign a role at their own highest position,
    // their top role included.
    return r->pos < highestRolePos(guildId, me());
}

bool canKick(int64_t guildId, int64_t userId) { return canActOn(guildId, userId, PermKickMembers); }
bool canBan(int64_t guildId, int64_t userId) { return canActOn(guildId, userId, PermBanMembers); }
bool canModerateVoice(int64_t guildId, int64_t userId) { return canActOn(guildId, userId, PermMuteMembers); }
