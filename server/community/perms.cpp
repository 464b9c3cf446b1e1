/*
 * Works out masks from a loaded GuildView. guildPerms ORs the perms of the member's listed roles
 * and passes them, together with the default role's perms and whether the user is the owner, to
 * combineGuildPerms. The rank checks compare highestRolePos values. channelPerms starts from the
 * guild mask, hides private channels the member's roles don't admit, and removes sending in
 * read-only channels.
 */
#include "server/community/perms.h"

#include <algorithm>
#include <limits>

#include "net/perm_bits.h"

int64_t guildPerms(const GuildView& v, int64_t uid) {
    const MemberRow* m = v.member(uid);
    if (!m) return 0;
    const RoleRow* def = v.defaultRole();
    int64_t mine = 0;
    for (int64_t rid : m->roles)
        if (const RoleRow* r = v.role(rid)) mine |= r->perms;
    return combineGuildPerms(v.g.owner == uid, def ? def->perms : 0, mine);
}

bool hasPerm(const GuildView& v, int64_t uid, int64_t bit) { return (guildPerms(v, uid) & bit) != 0; }

int64_t highestRolePos(const GuildView& v, int64_t uid) {
    const MemberRow* m = v.member(uid);
    if (!m) return -1;
    if (v.g.owner == uid) return std::numeric_limits<int64_t>::max();
    // Starts at 0, so a member with no roles ranks 0, as does one whose roles all have pos 0 or
    // below.
    int64_t best = 0;
    for (int64_t rid : m->roles)
        if (const RoleRow* r = v.role(rid)) best = std::max(best, r->pos);
    return best;
}

bool outranksRole(const GuildView& v, int64_t actor, const RoleRow& r) {
    return v.g.owner == actor || r.pos < highestRolePos(v, actor);
}

bool outranksMember(const GuildView& v, int64_t actor, int64_t target) {
    // Strict comparison: with actor pos 3 and target pos 3 the result is false. The owner ranks
    // the largest value, so only the owner can act on a member whose highest role is the top one.
    return v.g.owner != target && highestRolePos(v, target) < highestRolePos(v, actor);
}

std::optional<int64_t> channelPerms(const GuildView& v, const ChannelRow& c, int64_t uid) {
    const MemberRow* m = v.member(uid);
    if (!m) return std::nullopt;
    int64_t p = guildPerms(v, uid);
    // A member holding every permission sees private channels regardless of their roles.
    const bool all = p == AllPermissions;
    if (c.priv && !all) {
        const RoleRow* def = v.defaultRole();
        // Listing the default role admits every member.
        bool admitted = def && std::binary_search(c.roles.begin(), c.roles.end(), def->id);
        for (int64_t rid : m->roles) admitted = admitted || std::binary_search(c.roles.begin(), c.roles.end(), rid);
        if (!admitted) return std::nullopt;
    }
    // In a read-only channel, sending is removed unless the mask has Manage messages.
    if (c.ro && !(p & PermManageMessages)) p &= ~int64_t(PermSendMessages);
    return p;
}
