// The user panel's status menu and the member menu.
#include "base/settings.h"
#include "chat/menu_builder.h"
#include "net/perm_bits.h"
#include "state/client_state.h"
#include "state/permissions.h"

namespace {

struct StatusName {
    const char* name;
    const char* label;
};
constexpr StatusName kStatuses[] = {
    {"online", "Online"}, {"idle", "Idle"}, {"dnd", "Do not disturb"}, {"invisible", "Invisible"}, {"offline", "Offline"},
};

const Member* memberOf(int64_t guildId, int64_t userId) {
    auto g = clientState.members.find(guildId);
    if (g == clientState.members.end()) return nullptr;
    auto m = g->second.find(userId);
    return m == g->second.end() ? nullptr : &m->second;
}

bool hasRole(const Member& m, int64_t roleId) {
    for (int64_t r : m.roles)
        if (r == roleId) return true;
    return false;
}

void addRoles(MenuBuilder& b, int64_t guildId, const Member& member) {
    if (!hasGuildPerm(guildId, PermManageRoles)) return;
    bool any = false;
    for (int64_t rid : serverRoles(guildId, false)) {
        if (!canAssignRole(guildId, rid)) continue;
        if (!any) {
            b.separator();
            b.header("Roles");
            any = true;
        }
        const Role& role = clientState.roles.at(rid);
        NavMenuItem& item = b.add(role.name, NavAction::ToggleRole);
        item.checkbox = true;
        item.checked = hasRole(member, rid);
        item.roleId = rid;
        item.dotColour = role.color;
    }
}

}  // namespace

std::string statusLabel(const std::string& status) {
    for (const auto& s : kStatuses)
        if (status == s.name) return s.label;
    return "Offline";
}

std::vector<NavMenuItem> statusMenuItems() {
    MenuBuilder b;
    for (int i = 0; i < 4; ++i) {
        NavMenuItem& item = b.add(kStatuses[i].label, NavAction::SetStatus);
        item.status = kStatuses[i].name;
        item.checked = clientState.me.status == kStatuses[i].name;
    }
    b.add("Set a custom status", NavAction::CustomStatus);
    b.add("View my card", NavAction::ViewMyCard);
    b.add("View full profile", NavAction::ViewFullProfile);
    b.add("Edit profile", NavAction::EditProfile);
    const struct { const char* label; NavAction action; bool on; } checks[] = {
        {"Game Mode", NavAction::ToggleGameMode, settings.game},
        {"Desktop notifications", NavAction::ToggleNotifications, settings.notify},
        {"Sound effects", NavAction::ToggleSounds, settings.sounds},
    };
    for (const auto& c : checks) {
        NavMenuItem& item = b.add(c.label, c.action);
        item.checkbox = true;
        item.checked = c.on;
    }
    b.add("All settings", NavAction::AllSettings);
    b.add("Copy username", NavAction::CopyOwnUsername);
    return b.items;
}

std::vector<NavMenuItem> memberMenuItems(int64_t guildId, int64_t userId) {
    MenuBuilder b;
    const bool other = userId != clientState.me.uid;
    const std::string name = displayName(userId);
    auto rel = clientState.relationships.find(userId);
    const std::string relation = rel == clientState.relationships.end() ? "" : rel->second;

    b.add("Profile", NavAction::Profile);
    if (other) {
        b.add("Message", NavAction::Message);
        b.add("Call", NavAction::Call);
        if (rel == clientState.relationships.end()) b.add("Add friend", NavAction::AddFriend);
        else if (relation == "friend") b.add("Remove friend", NavAction::RemoveFriend);
    }
    // Server entries act on a member of the server only.
    if (const Member* member = guildId != 0 ? memberOf(guildId, userId) : nullptr) {
        addRoles(b, guildId, *member);
        if (canKick(guildId, userId))
            b.add("Kick " + name, NavAction::Kick, true);
        if (canBan(guildId, userId)) b.add("Ban " + name, NavAction::Ban, true);  // the ban dialog asks
        if (other && isOwner(guildId))
            b.add("Transfer ownership", NavAction::TransferOwnership, true);
    }
    if (other) {
        if (relation == "blocked") {
            b.add("Unblock", NavAction::Unblock);
        } else {
            b.add("Block", NavAction::Block, true);
        }
        b.add("Copy username", NavAction::CopyUsername);
    }
    return b.items;
}
