/*
 * Builds and sends "ack" packets that move a text or DM channel's read marker forward to the
 * newest message the client knows of.
 */
#include "chat/ack.h"

#include <algorithm>

#include "net/net.h"
#include "state/client_state.h"

std::function<int64_t(int64_t channelId)> newestStoredMessageId;

Pkt ackPkt(int64_t channelId, int64_t messageId) { return Pkt("ack").set("cid", channelId).set("mid", messageId); }

int64_t ackChannel(int64_t channelId) {
    auto it = clientState.channels.find(channelId);
    if (it == clientState.channels.end()) return 0;
    Channel& c = it->second;
    if (c.type != ChannelText && c.type != ChannelDm) return 0;
    const int64_t newest = std::max(c.last, newestStoredMessageId ? newestStoredMessageId(channelId) : 0);
    // Example: last 40, newest stored 45 and ack 40 send 45; a second call then finds ack 45 and
    // sends nothing.
    if (c.ack >= newest) return 0;
    c.last = c.ack = newest;
    Net::send(ackPkt(channelId, newest));
    return newest;
}
