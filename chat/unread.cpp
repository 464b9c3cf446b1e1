#include "chat/unread.h"

#include <climits>

#include "chat/ack.h"
#include "chat/mute.h"
#include "state/client_state.h"
#include "state/state_hooks.h"

namespace {

void addMention(int64_t channelId) {
    int& n = clientState.mentionCounts[channelId];
    if (n < INT_MAX) ++n;
}

}  // namespace

MessageOutcome noteIncomingMessage(const IncomingMessage& m, bool focused) {
    ClientState& s = clientState;
    auto it = s.channels.find(m.channelId);
    if (it == s.channels.end() || (m.authorId != 0 && m.authorId == s.me.uid)) return {};
    Channel& c = it->second;
    s.lastActivity[m.channelId] = m.timestamp;
    if (m.messageId > c.last) c.last = m.messageId;

    if (m.channelId == s.currentChannel && focused) {
        ackChannel(m.channelId);
        askRepaint();
        return {true, false};
    }
    const bool dm = c.type == ChannelDm;
    if (!isChannelMuted(m.channelId) || m.mentionsMe) {
        s.unreadChannels.insert(m.channelId);
        if (dm || m.mentionsMe) addMention(m.channelId);
    } else if (dm) {
        addMention(m.channelId);
    }
    askRepaint();
    return {false, true};
}

bool noteHistoryLoaded(int64_t channelId, bool focused) {
    if (channelId == 0 || channelId != clientState.currentChannel || !focused) return false;
    return ackChannel(channelId) != 0;
}

void markChannelRead(int64_t channelId) {
    clientState.unreadChannels.erase(channelId);
    clientState.mentionCounts.erase(channelId);
    askRepaint();
}

void markGuildRead(int64_t guildId) {
    ClientState& s = clientState;
    for (const auto& [id, c] : s.channels)
        if (guildId != 0 && c.guild == guildId && c.type != ChannelDm) {
            s.unreadChannels.erase(id);
            s.mentionCounts.erase(id);
        }
    askRepaint();
}
