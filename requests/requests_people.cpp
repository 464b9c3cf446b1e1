// Friends, direct messages and other people's profiles.
#include "net/net.h"
#include "base/text.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "requests/requests.h"
#include "state/state_hooks.h"

Pkt friendAddPkt(std::string_view username) {
    // Spaces around the name are trimmed before it is sent.
    return Pkt("friend_add").set("username", std::string(trimSpace(username)));
}
void friendAdd(std::string_view username) { Net::send(friendAddPkt(username)); }

Pkt friendAcceptPkt(int64_t userId) { return Pkt("friend_accept").set("uid", userId); }
void friendAccept(int64_t userId) { Net::send(friendAcceptPkt(userId)); }

Pkt friendRemovePkt(int64_t userId) { return Pkt("friend_remove").set("uid", userId); }
void friendRemove(int64_t userId) { Net::send(friendRemovePkt(userId)); }

Pkt blockPkt(int64_t userId) { return Pkt("block").set("uid", userId); }
void block(int64_t userId) {
    Net::send(blockPkt(userId));
    // The open modal is asked to close only here, after sending. blockPkt alone does not close it.
    askCloseModal();
}

// Scans every known channel for a DM whose peer is userId. It returns 0 when no such channel is
// loaded.
int64_t dmChannelWith(int64_t userId) {
    for (const auto& [id, c] : clientState.channels)
        if (c.type == ChannelDm && c.peer == userId) return id;
    return 0;
}

Pkt dmOpenPkt(int64_t userId, bool call) { return Pkt("dm_open").set("uid", userId).set("call", int32_t(call ? 1 : 0)); }

// When a DM is already known, it is opened locally. The current guild is cleared first, and voice
// is joined only when call is set and a joinVoice hook is installed. Otherwise dm_open goes to the
// server with call sent as 1 or 0, and nothing opens yet.
void openDm(int64_t userId, bool call) {
    const int64_t existing = dmChannelWith(userId);
    if (existing == 0) {
        Net::send(dmOpenPkt(userId, call));
        return;
    }
    clientState.currentGuild = 0;
    openChannel(existing);
    if (call && stateHooks.joinVoice) stateHooks.joinVoice(existing);
}

std::optional<Pkt> profileGetPkt(int64_t userId, int64_t guildId) {
    // Asking for one's own profile yields no packet, so profileGet sends nothing.
    if (userId == clientState.me.uid) return std::nullopt;
    return Pkt("profile_get").set("uid", userId).set("gid", guildId);
}
void profileGet(int64_t userId, int64_t guildId) {
    if (auto p = profileGetPkt(userId, guildId)) Net::send(*p);
}
