// Surfaces of the chat area that later features provide (profile card, pinned messages,
// message history, speaking times, the settings screens), and what opening or looking at a
// channel means for its read mark. Each hook stays empty until its feature exists; an empty
// hook does nothing (an empty query reads as "no").
#pragma once

#include <cstdint>
#include <functional>

#include "ui/rect.h"

struct ChatHooks {
    // The profile card of a user, beside `screenAnchor` (screen pixels); serverId 0 in a DM.
    std::function<void(int64_t userId, int64_t serverId, const Rect& screenAnchor)> openProfileCard;
    // The pinned messages of a channel.
    std::function<void(int64_t channelId)> openPins;
    // Asks for a channel's history when its message store was never loaded.
    std::function<void(int64_t channelId)> requestHistory;
    // The user was heard in the last 250 ms.
    std::function<bool(int64_t userId)> speaking;
    std::function<void(int64_t channelId)> openChannelSettings;
    std::function<void(int64_t serverId)> openServerSettings;
    // The main window is in front, visible and not minimised.
    std::function<bool()> windowFocused;
};

extern ChatHooks chatHooks;

// What opening a channel means beyond the selection: a voice channel is joined; a text or DM
// channel has its history asked for, then is acknowledged.
void channelOpenedRead(int64_t channelId);

// The window came to the front: the open channel loses its unread mark and mention count and
// is acknowledged. Nothing while no channel is open.
void ackCurrentChannel();
