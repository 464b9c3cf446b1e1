#include "chat/nav_state.h"

#include "state/client_state.h"

NavState navState;

void toggleCategoryCollapsed(int64_t categoryId) {
    auto& set = navState.collapsedCategories;
    if (!set.erase(categoryId)) set.insert(categoryId);
}

bool channelRowVisible(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return false;
    const Channel* parent = findChannel(c->parent);
    const bool inCategory = parent && parent->type == ChannelCategory && parent->guild == c->guild;
    return !inCategory || !navState.collapsedCategories.count(c->parent) || channelId == clientState.currentChannel ||
           channelId == clientState.voiceChannel;
}

bool memberListShown(int64_t channelId, int clientWidth) {
    const Channel* c = findChannel(channelId);
    return navState.showMembers && c && c->guild != 0 && c->type == ChannelText && clientWidth >= 1080;
}
