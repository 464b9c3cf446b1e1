// The navigation's context menus as data: which rows, in which order, with which flags, for the
// current state, permissions, ownership and role rank. The painter maps each action to its call
// (the dangerous ones to their confirmation in dialogs/confirmations.h) and opens the list with
// openMenu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class NavAction {
    None,  // separators and headers
    // Channels and categories (the menu's channel id).
    ToggleCollapse, CreateChannelHere, EditCategory, MoveUp, MoveDown, DeleteCategory, CopyChannelName,
    DisconnectVoice, JoinVoice, MarkChannelRead, ToggleChannelMute, PeerProfile, CallPeer, InvitePeople,
    EditChannel, DeleteChannel,
    // Servers (the menu's server id).
    ServerInfo, ServerSettings, CreateChannel, CreateCategory, ToggleGuildMute, MarkGuildRead, DeleteServer,
    LeaveServer,
    // The user panel.
    SetStatus, CustomStatus, ViewMyCard, ViewFullProfile, EditProfile, ToggleGameMode, ToggleNotifications,
    ToggleSounds, AllSettings, CopyOwnUsername,
    // Members (the menu's server and user ids).
    Profile, Message, Call, AddFriend, RemoveFriend, ToggleRole, Kick, Ban, TransferOwnership, Unblock, Block,
    CopyUsername,
};

struct NavMenuItem {
    std::string label;
    NavAction action = NavAction::None;
    bool danger = false, separator = false, header = false;
    bool checkbox = false, checked = false;  // check items; the current status is `checked` too
    std::string status;                      // SetStatus: "online", "idle", "dnd" or "invisible"
    int64_t roleId = 0;                      // ToggleRole
    int64_t dotColour = -1;                  // ToggleRole: the role's 0xRRGGBB, 0 colourless (textMuted); -1 none
};

// A category, a server channel or a DM; nothing for an unknown id.
std::vector<NavMenuItem> channelMenuItems(int64_t channelId);
// Nothing for an unknown server.
std::vector<NavMenuItem> guildMenuItems(int64_t guildId);
// The four statuses (the signed-in user's marked), then the profile and settings entries.
std::vector<NavMenuItem> statusMenuItems();
// guildId 0 in a direct conversation.
std::vector<NavMenuItem> memberMenuItems(int64_t guildId, int64_t userId);

// The status names and their labels: "Online", "Idle", "Do not disturb", "Invisible",
// "Offline"; an unknown name reads as "Offline".
std::string statusLabel(const std::string& status);
