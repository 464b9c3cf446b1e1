// The channel and server menus.
#include "chat/menu_builder.h"
#include "chat/nav_state.h"
#include "net/perm_bits.h"
#include "state/client_state.h"
#include "state/permissions.h"

// Returns the menu rows for a channel, or no rows when the id is unknown. Categories return early
// with only the collapse toggle and, with Manage Channels, the management rows, so none of the
// channel rows below apply to them.
std::vector<NavMenuItem> channelMenuItems(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return {};
    MenuBuilder m;
    const bool manage = hasGuildPerm(c->guild, PermManageChannels);
    if (c->type == ChannelCategory) {
        // The label follows the collapsed set: an id already in navState.collapsedCategories
        // offers "Expand category".
        m.add(navState.collapsedCategories.count(channelId) ? "Expand category" : "Collapse category",
              NavAction::ToggleCollapse);
        if (manage) {
            m.add("Create channel here", NavAction::CreateChannelHere);
            m.add("Edit category", NavAction::EditCategory);
            m.add("Move up", NavAction::MoveUp);
            m.add("Move down", NavAction::MoveDown);
            m.add("Delete category", NavAction::DeleteCategory, true);
        }
        return m.items;
    }
    // DM channels skip the copy-name row and stop after Profile and Call, so they never get the
    // invite or management rows.
    const bool dm = c->type == ChannelDm;
    if (!dm) m.add("Copy channel name", NavAction::CopyChannelName);
    if (c->type == ChannelVoice) {
        // Disconnect is offered only for the voice channel the client is in, flagged with true
        // like the delete rows; any other voice channel offers Join voice.
        if (clientState.voiceChannel == channelId) m.add("Disconnect", NavAction::DisconnectVoice, true);
        else m.add("Join voice", NavAction::JoinVoice);
    }
    m.add("Mark as read", NavAction::MarkChannelRead);
    m.add("Mute channel", NavAction::ToggleChannelMute);
    if (dm) {
        m.add("Profile", NavAction::PeerProfile);
        m.add("Call", NavAction::CallPeer);
        return m.items;
    }
    if (hasGuildPerm(c->guild, PermCreateInvites)) m.add("Invite people", NavAction::InvitePeople);
    if (manage) {
        m.add("Edit channel", NavAction::EditChannel);
        m.add("Move up", NavAction::MoveUp);
        m.add("Move down", NavAction::MoveDown);
        m.add("Delete channel", NavAction::DeleteChannel, true);
    }
    return m.items;
}

// Server menu rows, or none for a server missing from clientState.guilds. Settings take the
// combined mask of manage server, roles, kick and ban.
std::vector<NavMenuItem> guildMenuItems(int64_t guildId) {
    auto g = clientState.guilds.find(guildId);
    if (g == clientState.guilds.end()) return {};
    MenuBuilder m;
    if (hasGuildPerm(guildId, PermCreateInvites)) m.add("Invite people", NavAction::InvitePeople);
    m.add("Server info", NavAction::ServerInfo);
    if (hasGuildPerm(guildId, PermManageServer | PermManageRoles | PermKickMembers | PermBanMembers))
        m.add("Server settings", NavAction::ServerSettings);
    if (hasGuildPerm(guildId, PermManageChannels)) {
        m.add("Create channel", NavAction::CreateChannel);
        m.add("Create category", NavAction::CreateCategory);
    }
    // The separator splits the permission-dependent rows above from the rows every member gets
    // below.
    m.separator();
    m.add("Mute server", NavAction::ToggleGuildMute);
    m.add("Mark as read", NavAction::MarkGuildRead);
    // Exactly one of Delete or Leave ends the menu, chosen by ownership.
    if (isOwner(guildId)) {
        m.add("Delete server", NavAction::DeleteServer, true);
    } else {
        m.add("Leave server", NavAction::LeaveServer, true);
    }
    return m.items;
}
