// Who may see a channel, kept per channel in memory, and sending to them.
#pragma once

#include <cstdint>

#include "server/community/model.h"
#include "server/server.h"

// The channel's viewers when it is a text or direct-message channel; null otherwise. Loaded
// from the database on first use, then kept up to date by refreshViewers.
const ChannelAccess* channelAccess(Server& s, int64_t cid);
// The user's mask in the channel; nothing when the channel is hidden from them (or not one
// that holds messages).
std::optional<int64_t> viewerPerms(const ChannelAccess* a, int64_t uid);

// Rebuilds the kept channels of a server that changed; drops those that went (`after` null:
// the server was deleted).
void refreshViewers(Server& s, const GuildView* before, const GuildView* after);

// Sends `p` to every connection of every viewer, except the connections of `exceptUid`.
void sendToViewers(Server& s, const ChannelAccess& a, const Pkt& p, int64_t exceptUid = 0);
