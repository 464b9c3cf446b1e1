/*
 * Holds the one client state and small helpers around it: lookups that return null for unknown
 * ids, name and presence fallbacks, and clearing everything or one channel's data. A revision
 * counter rises whenever the user directory may have changed, so a caller holding an older value
 * can see the change.
 */
#include "state/client_state.h"

ClientState clientState;

namespace {
uint64_t directoryRevision = 1;
}

uint64_t userDirectoryRevision() { return directoryRevision; }
void touchUserDirectory() { ++directoryRevision; }

void clearState() {
    ClientState& s = clientState;
    // Clearing users changes the directory, so the revision is bumped; me is left as it is.
    touchUserDirectory();
    s.users.clear();
    s.guilds.clear();
    s.channels.clear();
    s.roles.clear();
    s.members.clear();
    s.relationships.clear();
    s.voiceStates.clear();
    s.profiles.clear();
    s.unreadChannels.clear();
    s.mentionCounts.clear();
    s.lastActivity.clear();
    s.typing.clear();
}

void forgetChannel(int64_t channelId) {
    ClientState& s = clientState;
    // Everything keyed by the channel id goes with it; voice states naming the channel are left.
    s.channels.erase(channelId);
    s.unreadChannels.erase(channelId);
    s.mentionCounts.erase(channelId);
    s.lastActivity.erase(channelId);
    s.typing.erase(channelId);
}

const User* findUser(int64_t userId) {
    auto it = clientState.users.find(userId);
    return it == clientState.users.end() ? nullptr : &it->second;
}

const Channel* findChannel(int64_t channelId) {
    auto it = clientState.channels.find(channelId);
    return it == clientState.channels.end() ? nullptr : &it->second;
}

std::string displayName(int64_t userId) {
    const Me& me = clientState.me;
    // An account that never set a display name is shown by its account name, like anyone else.
    if (userId != 0 && userId == me.uid) return me.display.empty() ? me.name : me.display;
    const User* u = findUser(userId);
    // An id with no user record reads as "Deleted User".
    if (!u) return "Deleted User";
    return u->display.empty() ? u->name : u->display;
}

std::string presenceOf(int64_t userId) {
    if (userId != 0 && userId == clientState.me.uid) return clientState.me.status;
    const User* u = findUser(userId);
    // Unknown users read as "offline"; the own id gets me.status, which applyUser keeps even when
    // the server reports offline.
    return u ? u->status : "offline";
}
