// Permission bits of roles and channels, shared by the client and the server.
#pragma once

#include <cstdint>

enum PermBit : int64_t {
    PermBase = 0x1,              // no name; part of the full mask and of the DM mask
    PermAdministrator = 0x2,
    PermManageServer = 0x4,
    PermManageChannels = 0x8,
    PermManageRoles = 0x10,
    PermKickMembers = 0x20,
    PermBanMembers = 0x40,
    PermCreateInvites = 0x80,
    PermManageMessages = 0x100,
    PermMentionEveryone = 0x200,
    PermSendMessages = 0x400,
    PermAttachFiles = 0x800,
    PermAddReactions = 0x1000,
    PermConnectVoice = 0x2000,
    PermSpeak = 0x4000,
    PermShareScreen = 0x8000,
    PermMuteMembers = 0x10000,
};

constexpr int64_t AllPermissions = 0x1FFFF;
// What a direct-message channel allows: send, attach, react, connect, speak, share, and bit 0x1.
constexpr int64_t DmPermissions = 0xFC01;

struct PermInfo {
    int64_t bit;
    const char* name;
    const char* description;
};

// In display order (the role editor's).
inline constexpr PermInfo kPermTable[] = {
    {PermAdministrator, "Administrator", "Every permission, and bypasses private channels. Give with care."},
    {PermManageServer, "Manage server", "Edit the server name and description, see invites."},
    {PermManageRoles, "Manage roles", "Create and edit roles below their highest role."},
    {PermManageChannels, "Manage channels", "Create, edit and delete channels and categories."},
    {PermKickMembers, "Kick members", "Remove members; they can rejoin with an invite."},
    {PermBanMembers, "Ban members", "Remove members and stop them rejoining."},
    {PermManageMessages, "Manage messages",
     "Delete and pin other people's messages, ignore slowmode, post in announcement channels."},
    {PermMentionEveryone, "Mention @everyone", "Notify every member with @everyone."},
    {PermSendMessages, "Send messages", "Post in text channels."},
    {PermAttachFiles, "Attach files", "Upload files and images."},
    {PermAddReactions, "Add reactions", "React to messages with emoji."},
    {PermCreateInvites, "Create invites", "Invite new people to the server."},
    {PermConnectVoice, "Connect to voice", "Join voice channels."},
    {PermSpeak, "Speak", "Talk in voice channels."},
    {PermShareScreen, "Share screen", "Go live in voice channels."},
    {PermMuteMembers, "Mute and disconnect members", "Server-mute people in voice or remove them from a voice channel."},
};

// A member's server-level mask: everything for the owner, else the default role's perms OR the
// member's roles', everything when that includes Administrator.
inline int64_t combineGuildPerms(bool owner, int64_t defaultRolePerms, int64_t memberRolePerms) {
    if (owner) return AllPermissions;
    const int64_t p = defaultRolePerms | memberRolePerms;
    return (p & PermAdministrator) ? AllPermissions : p;
}
