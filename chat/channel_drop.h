// Where a dragged channel or category lands in the sidebar, and the server's new channel order.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A row registered while the sidebar was painted: (channel id, top + 6, top + 40).
struct DropTarget {
    int64_t channelId = 0;
    int top = 0, bottom = 0;
};

// Every channel of the server, in the new display order, each with its parent (0 for none):
// what "channel_order" sends (channelOrder in the request layer).
using ChannelOrder = std::vector<std::pair<int64_t, int64_t>>;

// The drop of `dragged` (a channel or category of the server) with the pointer at `y`. The
// target is the first row in `targets` (row order), other than the dragged one, whose vertical
// midpoint lies below y (rows of other servers are passed over); none means the end.
// A channel goes before the target (or last) and takes the parent found walking back from
// there: the first category, or the category of the first channel that has one, else none.
// A category moves among the categories only: before a target category; before the category
// that follows X when the target is a channel in category X (last when X is); first when the
// target is a channel outside categories; last without a target. The list is then the channels
// outside categories, then each category followed by its children in their current order.
// Parent ids that name no category of the server read as 0. Nothing for an unknown id.
std::optional<ChannelOrder> dropChannel(int64_t guildId, const std::vector<DropTarget>& targets, int y,
                                        int64_t dragged);
