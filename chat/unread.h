// Unread marks and mention counts (ClientState::unreadChannels, mentionCounts, lastActivity):
// what live messages and history do to them, and "Mark as read", which is local only.
#pragma once

#include <cstdint>

struct IncomingMessage {
    int64_t channelId = 0, messageId = 0, authorId = 0;
    int64_t timestamp = 0;    // ms since 1970, as the message carries it
    bool mentionsMe = false;  // the message store's mention test
};

struct MessageOutcome {
    bool acknowledged = false;  // read at once: the channel is on screen and the window focused
    bool notify = false;        // hand the message to the desktop notification filter
};

// A live message. Messages of the signed-in user and of unknown channels change nothing.
// Otherwise: the channel's activity time becomes the message's, its last id rises to the
// message's. On screen with the window focused, the channel is acknowledged and nothing else
// happens. Else, unless the channel is muted and the message no mention, the channel is marked
// unread and a DM or a mention adds 1 to its mention count; muted without a mention, only a DM
// adds 1 (no unread mark). The message then goes to the notification filter.
MessageOutcome noteIncomingMessage(const IncomingMessage& m, bool focused);

// A history reply: the current channel is acknowledged while the window is focused. True when
// an "ack" was sent.
bool noteHistoryLoaded(int64_t channelId, bool focused);

// "Mark as read": clears the unread mark and mention count of the channel, or of every non-DM
// channel of the server. Nothing is sent.
void markChannelRead(int64_t channelId);
void markGuildRead(int64_t guildId);
