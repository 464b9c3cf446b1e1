// Permissions at server level, computed from the roles the client holds, and at channel
// level, as the server sent them; the role hierarchy.
#pragma once

#include <cstdint>
#include <vector>

#include "net/perm_bits.h"

// 0 for a non-member; everything for the owner or with Administrator; else the default role's
// perms OR those of the member's listed roles that exist.
int64_t guildPerms(int64_t guildId, int64_t userId);

// Whether the signed-in user has any bit of `mask` in the server; false for DMs (server 0).
bool hasGuildPerm(int64_t guildId, int64_t mask);

// -1 for a non-member, the largest value for the owner, else the highest position among the
// member's listed roles (the default role does not count), 0 when none.
int64_t highestRolePos(int64_t guildId, int64_t userId);

bool isOwner(int64_t guildId);

// 0 for an unknown channel, DmPermissions for a DM, else what the server computed.
int64_t channelPerms(int64_t channelId);

// The server's roles by position, highest first; the default role only when asked for.
std::vector<int64_t> serverRoles(int64_t guildId, bool includeDefault);

// The colour of the member's highest coloured role, else the fallback.
int64_t memberColour(int64_t guildId, int64_t userId, int64_t fallback);

// The member's highest role that has an icon, 0 for none.
int64_t memberIcon(int64_t guildId, int64_t userId);

// Hierarchy: the signed-in user acts only on what ranks below its highest role (the owner on
// everything), and only with the matching permission.
bool canEditRole(int64_t guildId, int64_t roleId);
bool canAssignRole(int64_t guildId, int64_t roleId);
bool canKick(int64_t guildId, int64_t userId);
bool canBan(int64_t guildId, int64_t userId);
bool canModerateVoice(int64_t guildId, int64_t userId);
