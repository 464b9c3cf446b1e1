// Invite requests and the server settings' lists.
#include "net/net.h"
#include "requests/requests.h"

// Each request comes as a pair: a ...Pkt builder that only assembles the packet, and a sender of
// the same name that passes the built packet to Net::send. The builders can therefore be used
// without sending anything.
Pkt inviteCreatePkt(int64_t guildId) { return Pkt("invite_create").set("gid", guildId); }
void inviteCreate(int64_t guildId) { Net::send(inviteCreatePkt(guildId)); }

Pkt inviteRevokePkt(const std::string& code) { return Pkt("invite_revoke").set("code", code); }
void inviteRevoke(const std::string& code) { Net::send(inviteRevokePkt(code)); }

Pkt invitesListPkt(int64_t guildId) { return Pkt("invites_list").set("gid", guildId); }
void invitesList(int64_t guildId) { Net::send(invitesListPkt(guildId)); }

// Bans are requested per guild under gid, in the same way as invites, but as their own packet
// type.
Pkt bansListPkt(int64_t guildId) { return Pkt("bans_list").set("gid", guildId); }
void bansList(int64_t guildId) { Net::send(bansListPkt(guildId)); }

Pkt invitesGetPkt(int64_t guildId) { return Pkt("invites_get").set("gid", guildId); }
void invitesGet(int64_t guildId) { Net::send(invitesGetPkt(guildId)); }
