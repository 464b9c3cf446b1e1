// What the rail, the channel rows and the DM rows show for unread messages and mentions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DM channels with a mention count above 0, except the current channel while the window is
// focused; most recent activity first (equal times by channel id), at most 5.
std::vector<int64_t> dmBubbles(bool focused);

// The home button's badge: the sum of the DM mention counts, or 0 while any DM bubble shows.
int homeBadgeCount(bool focused);

// The server's white pill: one of its non-DM channels is unread and not muted.
bool guildShowsUnread(int64_t guildId);
// The server's red badge: its non-DM channels' mention counts, muted or not.
int guildMentionCount(int64_t guildId);

// A channel row is drawn as unread (bold, `text`, the pill): unread and not muted.
bool channelShowsUnread(int64_t channelId);

// The red badge's text: "%d", "99+" from 100 up.
std::string badgeText(int count);
