// The four context menus: the item lists of chat/nav_menus.h, each action mapped to its call.
#include <windows.h>

#include <functional>

#include "base/settings.h"
#include "chat/chat_hooks.h"
#include "chat/mute.h"
#include "chat/nav_hooks.h"
#include "chat/nav_menu_rows.h"
#include "chat/nav_menus.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/sidebar_win.h"
#include "chat/unread.h"
#include "dialogs/clipboard_win.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialogs.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "ui/icons.h"
#include "ui/menu_logic.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// The toast shows for 2500 only when the clipboard accepted the text.
void copyWithToast(const std::string& value, const char* toast) {
    if (copyText(value)) showToast(toast, "", colSuccess, IcCopy, 2500);
}

// Where the menu was opened (screen pixels): profile cards opened from it appear there.
Rect pointerAnchor() {
    // A 1 x 1 rectangle at the cursor's screen position, read when the row's action runs.
    POINT p{};
    GetCursorPos(&p);
    return {int(p.x), int(p.y), int(p.x) + 1, int(p.y) + 1};
}

void showProfile(int64_t userId, int64_t guildId) {
    // Asks the server for the profile first, then opens the card at the pointer when the card hook
    // is set.
    profileGet(userId, guildId);
    callHook(chatHooks.openProfileCard, userId, guildId, pointerAnchor());
}

// The signed-in user's own name, else the cached user's name, else the empty text for an unknown
// id.
std::string accountName(int64_t userId) {
    if (userId == clientState.me.uid) return clientState.me.name;
    const User* u = findUser(userId);
    return u ? u->name : std::string();
}

// False when the server's member list or the member is not loaded, as well as when the role is
// absent.
bool memberHasRole(int64_t guildId, int64_t userId, int64_t roleId) {
    auto g = clientState.members.find(guildId);
    if (g == clientState.members.end()) return false;
    auto m = g->second.find(userId);
    if (m == g->second.end()) return false;
    for (int64_t r : m->second.roles)
        if (r == roleId) return true;
    return false;
}

// The menu rows with their look; `action` gives each row's call.
std::vector<MenuItem> menuRows(const std::vector<NavMenuItem>& items,
                               const std::function<std::function<void()>(const NavMenuItem&)>& action) {
    // Copies each item's look into a menu row and asks `action` for its call; separators and
    // headers get none, and a default-built empty function leaves a row without a call.
    std::vector<MenuItem> rows;
    for (const NavMenuItem& item : items) {
        MenuItem& row = rows.emplace_back();
        row.label = item.label;
        row.danger = item.danger;
        row.separator = item.separator;
        row.header = item.header;
        row.checkbox = item.checkbox;
        row.checked = item.checked;
        // For status rows only the current status keeps the tick, since the checkbox mark follows
        // `checked`.
        if (item.action == NavAction::SetStatus) {
            row.presence = true;
            row.checkbox = row.checked;  // the current status carries the tick
        }
        // Role rows stay open so several roles can be toggled in one visit; any dotColour not
        // above 0 draws as textMuted.
        if (item.action == NavAction::ToggleRole) {
            row.keepOpen = true;
            row.dotColour = item.dotColour > 0 ? colourFromHex(uint32_t(item.dotColour)) : textMuted;
        }
        if (!item.separator && !item.header) row.action = action(item);
    }
    return rows;
}

}  // namespace

// Copies the guild, peer and name out of the channel, so the row closures capture values and do
// not read the Channel again when they run.
std::vector<MenuItem> channelMenuRows(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return {};
    const int64_t guild = c->guild, peer = c->peer;
    const std::string name = c->name;
    std::vector<MenuItem> rows = menuRows(channelMenuItems(channelId), [=](const NavMenuItem& item) -> std::function<void()> {
        switch (item.action) {
        case NavAction::ToggleCollapse: return [=] { toggleCategoryCollapsed(channelId); };
        case NavAction::CreateChannelHere: return [=] { openCreateChannel(guild, ChannelText, channelId); };
        // Categories and channels share the same settings hook.
        case NavAction::EditCategory:
        case NavAction::EditChannel: return [=] { callHook(chatHooks.openChannelSettings, channelId); };
        case NavAction::MoveUp: return [=] { channelMove(channelId, MoveDir::MoveUp); };
        case NavAction::MoveDown: return [=] { channelMove(channelId, MoveDir::MoveDown); };
        case NavAction::DeleteCategory: return [=] { confirmDeleteCategory(channelId); };
        case NavAction::DeleteChannel: return [=] { confirmDeleteChannel(channelId); };
        case NavAction::CopyChannelName: return [=] { copyWithToast(name, "Copied"); };
        case NavAction::DisconnectVoice: return [] { callHook(leaveVoice); };
        case NavAction::JoinVoice: return [=] { openChannel(channelId); };
        case NavAction::MarkChannelRead: return [=] { markChannelRead(channelId); };
        case NavAction::ToggleChannelMute: return [=] { toggleChannelMute(channelId); };
        case NavAction::PeerProfile: return [=] { showProfile(peer, 0); };
        // Switches to the home view and opens the DM before starting its call.
        case NavAction::CallPeer:
            return [=] {
                goHome();
                openChannel(channelId);
                callHook(startCall, channelId);
            };
        case NavAction::InvitePeople: return [=] { inviteCreate(guild); };
        default: return {};
        }
    });
    // Muting is a toggle: the row shows whether the channel is muted now.
    for (MenuItem& row : rows)
        if (row.label == "Mute channel") row.checkbox = true, row.checked = isChannelMuted(channelId);
    return rows;
}

// Unlike channelMenuRows this does not look the server up; an unknown server gives whatever
// guildMenuItems returns, which is nothing.
std::vector<MenuItem> guildMenuRows(int64_t guildId, const Rect& cardAnchor) {
    std::vector<MenuItem> rows = menuRows(guildMenuItems(guildId), [=](const NavMenuItem& item) -> std::function<void()> {
        switch (item.action) {
        case NavAction::InvitePeople: return [=] { inviteCreate(guildId); };
        case NavAction::ServerInfo: return [=] { openServerCard(guildId, cardAnchor); };
        case NavAction::ServerSettings: return [=] { callHook(chatHooks.openServerSettings, guildId); };
        case NavAction::CreateChannel: return [=] { openCreateChannel(guildId, ChannelText, 0); };
        case NavAction::CreateCategory: return [=] { openCreateChannel(guildId, ChannelCategory, 0); };
        case NavAction::ToggleGuildMute: return [=] { toggleGuildMute(guildId); };
        case NavAction::MarkGuildRead: return [=] { markGuildRead(guildId); };
        case NavAction::DeleteServer: return [=] { confirmDeleteServer(guildId); };
        case NavAction::LeaveServer: return [=] { confirmLeaveServer(guildId); };
        default: return {};
        }
    });
    // The same label match as for channels, with the server's mute state.
    for (MenuItem& row : rows)
        if (row.label == "Mute server") row.checkbox = true, row.checked = isGuildMuted(guildId);
    return rows;
}

std::vector<MenuItem> statusMenuRows() {
    std::vector<MenuItem> rows = menuRows(statusMenuItems(), [](const NavMenuItem& item) -> std::function<void()> {
        // The signed-in user's id is read when the rows are built, not when a row is chosen.
        const int64_t me = clientState.me.uid;
        switch (item.action) {
        case NavAction::SetStatus:
            // Changes the status and keeps the current custom status.
            return [status = item.status] { setStatus(status, clientState.me.custom); };
        case NavAction::CustomStatus: return [] { openCustomStatus(); };
        case NavAction::ViewMyCard: return [me] { callHook(chatHooks.openProfileCard, me, int64_t(0), pointerAnchor()); };
        case NavAction::ViewFullProfile: return [me] { callHook(openFullProfile, me); };
        case NavAction::EditProfile: return [] { callHook(openUserSettings, true); };
        case NavAction::AllSettings: return [] { callHook(openUserSettings, false); };
        // Asks for the opposite of the saved Game Mode setting; the hook decides what follows.
        case NavAction::ToggleGameMode: return [] { callHook(setGameMode, !settings.game); };
        // These flip the saved setting and write the settings at once, without a repaint.
        case NavAction::ToggleNotifications:
            return [] {
                settings.notify = !settings.notify;
                saveSettings();
            };
        case NavAction::ToggleSounds:
            return [] {
                settings.sounds = !settings.sounds;
                saveSettings();
            };
        case NavAction::CopyOwnUsername: return [] { copyWithToast(clientState.me.name, "Username copied"); };
        default: return {};
        }
    });
    // The three settings switches stay open so several can be flipped in a row.
    for (MenuItem& row : rows)
        if (row.checkbox && !row.presence) row.keepOpen = true;
    return rows;
}

std::vector<MenuItem> memberMenuRows(int64_t guildId, int64_t userId) {
    return menuRows(memberMenuItems(guildId, userId), [=](const NavMenuItem& item) -> std::function<void()> {
        switch (item.action) {
        case NavAction::Profile: return [=] { showProfile(userId, guildId); };
        case NavAction::Message: return [=] { openDm(userId, false); };
        case NavAction::Call: return [=] { openDm(userId, true); };
        // Sends the account name, which is empty when the user is not cached.
        case NavAction::AddFriend: return [=] { friendAdd(accountName(userId)); };
        case NavAction::RemoveFriend:
        // Removing a friend and unblocking both use friendRemove.
        case NavAction::Unblock: return [=] { friendRemove(userId); };
        case NavAction::ToggleRole:
            // Whether to add or remove the role is decided at click time from the loaded member
            // roles: a member without the role gets it, otherwise loses it.
            return [=, roleId = item.roleId] {
                memberRoles(guildId, userId, roleId, !memberHasRole(guildId, userId, roleId));
            };
        case NavAction::Kick: return [=] { confirmKick(guildId, userId); };
        case NavAction::Ban: return [=] { openBanDialog(guildId, userId); };
        case NavAction::TransferOwnership: return [=] { confirmTransferOwnership(guildId, userId); };
        case NavAction::Block: return [=] { confirmBlock(userId); };
        case NavAction::CopyUsername: return [=] { copyWithToast(accountName(userId), "Copied"); };
        default: return {};
        }
    });
}

void channelMenu(int64_t channelId) { openMenuAtCursor(channelMenuRows(channelId)); }

// Converts the sidebar header's client rectangle to screen pixels; without a main window it stays
// in client pixels.
void guildMenu(int64_t serverId) {
    // "Server info" opens the card at the sidebar header (screen pixels).
    const Rect header = sidebarHeaderRect();
    POINT corners[2] = {{header.left, header.top}, {header.right, header.bottom}};
    if (mainWindow) MapWindowPoints(mainWindow, nullptr, corners, 2);
    openMenuAtCursor(guildMenuRows(serverId, {int(corners[0].x), int(corners[0].y), int(corners[1].x), int(corners[1].y)}));
}

void statusMenu(const Rect& anchor) {
    std::vector<MenuItem> rows = statusMenuRows();
    // Nothing opens when there are no rows.
    if (rows.empty()) return;
    // Above the user panel: the menu's bottom-left at the panel's top-left.
    POINT p{anchor.left, anchor.top};
    if (mainWindow) ClientToScreen(mainWindow, &p);
    // The menu's laid-out height places its bottom 12 px above the panel: with the panel's top at
    // screen y 900, height 300 and scale 1, the menu opens at y 588.
    const int height = layoutMenu(rows).height;
    openMenu(std::move(rows), int(p.x), int(p.y) - height - px(12));
}

void memberMenu(int64_t serverId, int64_t userId) { openMenuAtCursor(memberMenuRows(serverId, userId)); }
