// Who may do what in a server: the member's server-level mask (the same rules the client
// uses), the role hierarchy, and what a channel's privacy and announcement flags make of it.
#pragma once

#include <cstdint>
#include <optional>

#include "server/community/model.h"

// 0 for a non-member; everything for the owner and for Administrator.
int64_t guildPerms(const GuildView& v, int64_t uid);
bool hasPerm(const GuildView& v, int64_t uid, int64_t bit);
// -1 for a non-member, the largest value for the owner, else the highest listed role's pos
// (0 with none; the default role does not count).
int64_t highestRolePos(const GuildView& v, int64_t uid);
// The actor may edit (or move, delete, hand out) a role: it is below the actor's highest role.
bool outranksRole(const GuildView& v, int64_t actor, const RoleRow& r);
// The actor ranks above the target member (kick, ban): strictly higher highest role.
bool outranksMember(const GuildView& v, int64_t actor, int64_t target);

// The member's mask in a channel, or nothing when the channel is hidden from them: a
// private channel shows only to its listed roles, administrators and the owner; in an
// announcement channel only "Manage messages" keeps "Send messages".
std::optional<int64_t> channelPerms(const GuildView& v, const ChannelRow& c, int64_t uid);
