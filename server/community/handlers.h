// Packet handlers of servers, channels, roles, members, invites, friends, direct messages,
// profiles, presence and account data.
#pragma once

// These handlers take only references, so forward declarations are enough and this header needs no
// other includes.
struct Server;
struct Conn;
struct Pkt;

// guilds.cpp
void onGuildCreate(Server& s, Conn& c, const Pkt& p);
// Each handler receives the server state, the sending connection and the request packet, and it
// answers the request itself.
void onGuildUpdate(Server& s, Conn& c, const Pkt& p);
void onGuildWelcome(Server& s, Conn& c, const Pkt& p);
void onGuildLeave(Server& s, Conn& c, const Pkt& p);
void onGuildDelete(Server& s, Conn& c, const Pkt& p);
void onTransfer(Server& s, Conn& c, const Pkt& p);
// official.cpp
void onGuildBadge(Server& s, Conn& c, const Pkt& p);
// These two are grouped with the server handlers but live in a separate file.
void onGuildOfficial(Server& s, Conn& c, const Pkt& p);
// channels.cpp
void onChannelCreate(Server& s, Conn& c, const Pkt& p);
void onChannelUpdate(Server& s, Conn& c, const Pkt& p);
void onChannelDelete(Server& s, Conn& c, const Pkt& p);
// channel_order.cpp
void onChannelMove(Server& s, Conn& c, const Pkt& p);
// Channel ordering is kept apart from creating, editing and deleting channels.
void onChannelOrder(Server& s, Conn& c, const Pkt& p);
// roles.cpp
void onRoleCreate(Server& s, Conn& c, const Pkt& p);
void onRoleUpdate(Server& s, Conn& c, const Pkt& p);
void onRoleDelete(Server& s, Conn& c, const Pkt& p);
// role_order.cpp
void onRoleMove(Server& s, Conn& c, const Pkt& p);
// Role ordering is kept apart from the role edits above.
void onRoleOrder(Server& s, Conn& c, const Pkt& p);
// members.cpp
void onMemberRoles(Server& s, Conn& c, const Pkt& p);
void onKick(Server& s, Conn& c, const Pkt& p);
// bans.cpp
void onBan(Server& s, Conn& c, const Pkt& p);
void onUnban(Server& s, Conn& c, const Pkt& p);
void onBansList(Server& s, Conn& c, const Pkt& p);
// invites.cpp
void onInviteCreate(Server& s, Conn& c, const Pkt& p);
// Replies under "invite_delete" and follows with a fresh invite list.
void onInviteRevoke(Server& s, Conn& c, const Pkt& p);
// Serves both "invites_list" and "invites_get".
void onInvitesList(Server& s, Conn& c, const Pkt& p);
// Joining a server by invite code lives with the other invite handlers.
void onGuildJoin(Server& s, Conn& c, const Pkt& p);
// invite_info.cpp
void onInviteInfo(Server& s, Conn& c, const Pkt& p);
// friends.cpp
void onFriendAdd(Server& s, Conn& c, const Pkt& p);
// These requests change both users' relationship rows together and send each user their own view
// afterwards.
void onFriendAccept(Server& s, Conn& c, const Pkt& p);
void onFriendRemove(Server& s, Conn& c, const Pkt& p);
void onBlock(Server& s, Conn& c, const Pkt& p);
// dm_open.cpp
void onDmOpen(Server& s, Conn& c, const Pkt& p);
// profiles.cpp
void onProfileGet(Server& s, Conn& c, const Pkt& p);
// Profile reads and edits of one's own account, including the avatar and banner pictures.
void onProfile(Server& s, Conn& c, const Pkt& p);
void onSetAvatar(Server& s, Conn& c, const Pkt& p);
void onSetBannerImg(Server& s, Conn& c, const Pkt& p);
void onBadgesSet(Server& s, Conn& c, const Pkt& p);
// presence.cpp
void onPresence(Server& s, Conn& c, const Pkt& p);
// export.cpp
void onExport(Server& s, Conn& c, const Pkt& p);
// account_delete.cpp
void onDeleteAccount(Server& s, Conn& c, const Pkt& p);
