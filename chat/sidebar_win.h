// The sidebar's parts, painted by paintSidebar, and the channel drag it runs (drag kind 2).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chat/channel_drop.h"
#include "net/pkt.h"
#include "ui/pointer.h"
#include "ui/rect.h"

constexpr int kChannelDragKind = 2;

// The server's channel rows in the scrolled `viewport`; registers the drop targets.
void paintChannelList(const Rect& viewport, int64_t guildId);
// The home view's rows: "Friends", the "Direct messages" section and the conversations.
void paintHomeList(const Rect& viewport);
// The user panel, 58 high, at the bottom of `area`.
void paintUserPanel(const Rect& area);

// The sidebar header of the last paint (main-window client pixels); the server card opens at
// its right edge.
Rect sidebarHeaderRect();

// Emptied at the start of every sidebar paint.
void clearDropTargets();
// The rows of the last sidebar paint that take a dropped channel, in row order.
const std::vector<DropTarget>& sidebarDropTargets();
// The "channel_order" a released channel gesture sends, nothing for another kind of gesture or
// a channel that is gone.
std::optional<Pkt> channelDropPacket(const DragGesture& gesture);
