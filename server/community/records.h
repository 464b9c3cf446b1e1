// Entity records as the client decodes them. Every record is a complete snapshot of its
// entity: a key left out clears that field on the client.
#pragma once

#include <cstdint>
#include <string>

#include "net/pkt.h"
#include "server/accounts/users.h"
#include "server/community/model.h"

// The account as the signed-in user sees it (its own status, earned and hidden badges).
Pkt::Record ownUserRecord(const User& u);
// The account as others see it: "offline" when not connected or invisible, and then no
// custom status; only the badges it shows.
Pkt::Record userRecord(const User& u, bool online);
// The shown status for others.
std::string shownStatus(const User& u, bool online);

Pkt::Record guildRecord(const GuildRow& g);
Pkt::Record roleRecord(const RoleRow& r);
Pkt::Record memberRecord(int64_t gid, const MemberRow& m);
// A server channel for one recipient: their mask and read mark.
Pkt::Record channelRecord(const ChannelRow& c, int64_t perms, int64_t ack);
// A direct-message channel as `peer`'s partner sees it.
Pkt::Record dmRecord(int64_t cid, int64_t peer, int64_t last, int64_t ack);
Pkt::Record relationRecord(int64_t uid, const std::string& state);

Pkt::Record removeGuildRecord(int64_t gid);
Pkt::Record removeChannelRecord(int64_t cid);
Pkt::Record removeMemberRecord(int64_t gid, int64_t uid);
Pkt::Record removeRoleRecord(int64_t rid);
Pkt::Record removeRelationRecord(int64_t uid);
