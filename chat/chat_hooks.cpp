/*
 * Holds the chat hook table and the read handling that runs when a channel opens or the window
 * comes to the front; both paths end in ackChannel.
 */
#include "chat/chat_hooks.h"

#include "chat/ack.h"
#include "state/client_state.h"
#include "state/state_hooks.h"

ChatHooks chatHooks;

void channelOpenedRead(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return;
    if (c->type == ChannelVoice) {
        if (stateHooks.joinVoice) stateHooks.joinVoice(channelId);
        return;
    }
    if (c->type != ChannelText && c->type != ChannelDm) return;
    if (chatHooks.requestHistory) chatHooks.requestHistory(channelId);
    ackChannel(channelId);
}

void ackCurrentChannel() {
    const int64_t id = clientState.currentChannel;
    // This path clears the unread and mention entries itself. It acknowledges an open channel of
    // any type, while channelOpenedRead acknowledges only text and DM channels.
    if (id == 0 || !findChannel(id)) return;
    clientState.unreadChannels.erase(id);
    clientState.mentionCounts.erase(id);
    ackChannel(id);
}
