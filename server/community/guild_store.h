// Writing servers and memberships.
#pragma once

#include <cstdint>
#include <string>

#include "server/db.h"

// What the default role allows in a new server: reading and writing, files, reactions,
// invites and voice; no moderation.
constexpr int64_t kDefaultRolePerms = 0x1 | 0x80 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;

// A new server owned by `owner` with its default role, a text and a voice channel, and the
// owner as its first member. Returns its id, 0 on failure.
int64_t createGuild(Db& db, int64_t owner, const std::string& name, int64_t now);
// Adds a member with the server's auto roles that still exist. False on failure or when
// already a member. Run it inside the caller's transaction.
bool addMember(Db& db, int64_t gid, int64_t uid, int64_t now);
bool removeMember(Db& db, int64_t gid, int64_t uid);
bool isBanned(Db& db, int64_t gid, int64_t uid);
int64_t guildCount(Db& db, int64_t uid);
// Inserts a channel at the end of its group; returns its id, 0 on failure.
int64_t insertChannel(Db& db, int64_t gid, const std::string& name, const std::string& type, int64_t parent);
