// Getting changes to the users they concern: a user's connections, the users who can see a
// user, and the per-recipient packets for a change to a server.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "server/community/model.h"
#include "server/server.h"

// The open, signed-in connections of a user (several devices may be signed in at once).
std::vector<Conn*> connsOf(Server& s, int64_t uid);
bool isOnline(Server& s, int64_t uid);
std::unordered_set<int64_t> onlineUsers(Server& s);
void sendToUser(Server& s, int64_t uid, const Pkt& p);
// The same packet, encoded once, to every connection of each of `uids`.
void sendToUsers(Server& s, const std::vector<int64_t>& uids, const Pkt& p);

// Everyone besides the user who may display them: members of a shared server, users in a
// relationship with them (either side), direct-message partners. Ascending.
std::vector<int64_t> audienceOf(Db& db, int64_t uid);
// The user's record to their audience, and the own record to their own connections.
void publishUser(Server& s, int64_t uid);

// The "guild" packet for one recipient: every role and member, the channels they may see
// with their masks and read marks, and the members' user records.
Pkt guildPacket(Server& s, const GuildView& v, int64_t uid);

// Sends what changed between two states of a server to every connected user concerned:
// a full "guild" to new members, "remove" g to those who left, and to the rest "sync" of the
// changed server, roles, members (with new members' user records) and the channels whose
// record for them changed, then "remove" for channels they lost and roles and members that
// went. `before` is null for a new server, `after` for a deleted one.
void publishGuildChange(Server& s, const GuildView* before, const GuildView* after);
// The same for a server that changed in place: loads the state after the change.
void publishGuildAfter(Server& s, const GuildView& before);

// Presence: call when a connection of `uid` signed in or out or closed.
void noteConnectionChange(Server& s, int64_t uid);
// Sends the presence of the users noted since the last call.
void flushPresence(Server& s);
