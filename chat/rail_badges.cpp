#include "chat/rail_badges.h"

#include <algorithm>
#include <climits>

#include "chat/mute.h"
#include "state/client_state.h"

namespace {

int64_t activityOf(int64_t channelId) {
    auto it = clientState.lastActivity.find(channelId);
    return it == clientState.lastActivity.end() ? 0 : it->second;
}

bool isDm(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    return c && c->type == ChannelDm;
}

bool inGuild(int64_t channelId, int64_t guildId) {
    const Channel* c = findChannel(channelId);
    return c && guildId != 0 && c->guild == guildId && c->type != ChannelDm;
}

int addCapped(int a, int b) { return b > 0 && a > INT_MAX - b ? INT_MAX : a + b; }

}  // namespace

std::vector<int64_t> dmBubbles(bool focused) {
    std::vector<int64_t> ids;
    for (const auto& [id, n] : clientState.mentionCounts)
        if (n > 0 && isDm(id) && !(focused && id == clientState.currentChannel)) ids.push_back(id);
    std::stable_sort(ids.begin(), ids.end(), [](int64_t a, int64_t b) { return activityOf(a) > activityOf(b); });
    if (ids.size() > 5) ids.resize(5);
    return ids;
}

int homeBadgeCount(bool focused) {
    if (!dmBubbles(focused).empty()) return 0;
    int total = 0;
    for (const auto& [id, n] : clientState.mentionCounts)
        if (isDm(id)) total = addCapped(total, n);
    return total;
}

bool guildShowsUnread(int64_t guildId) {
    for (int64_t id : clientState.unreadChannels)
        if (inGuild(id, guildId) && !isChannelMuted(id)) return true;
    return false;
}

int guildMentionCount(int64_t guildId) {
    int total = 0;
    for (const auto& [id, n] : clientState.mentionCounts)
        if (inGuild(id, guildId)) total = addCapped(total, n);
    return total;
}

bool channelShowsUnread(int64_t channelId) {
    return clientState.unreadChannels.count(channelId) && !isChannelMuted(channelId);
}

std::string badgeText(int count) { return count >= 100 ? "99+" : std::to_string(count); }
