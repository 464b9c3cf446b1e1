/*
 * Keeps the on-screen selection in clientState and derives a server's channel order from the
 * channel table. selectGuild and goHome set the server, call the guildSelected hook and then go
 * through openChannel. openChannel clears the channel's unread state, records it as its server's
 * last channel, calls channelOpened and asks for a repaint. The voice helpers read or clear
 * clientState.voiceChannel.
 */
#include "state/navigation.h"

#include <algorithm>

#include "state/client_state.h"
#include "state/state_hooks.h"

std::vector<int64_t> orderedChannels(int64_t guildId) {
    const auto& channels = clientState.channels;
    // A parent counts only when it exists, belongs to the same server and is a category; a child
    // of a missing or foreign parent falls into the loose group.
    auto isCategoryOfGuild = [&](int64_t id) {
        auto it = channels.find(id);
        return it != channels.end() && it->second.guild == guildId && it->second.type == ChannelCategory;
    };
    std::vector<int64_t> categories, loose;
    std::map<int64_t, std::vector<int64_t>> children;
    for (const auto& [id, c] : channels) {
        if (c.guild != guildId || c.type == ChannelDm) continue;
        if (c.type == ChannelCategory) categories.push_back(id);
        else if (c.parent != 0 && isCategoryOfGuild(c.parent)) children[c.parent].push_back(id);
        else loose.push_back(id);
    }
    auto byPos = [&](std::vector<int64_t>& ids) {
        std::sort(ids.begin(), ids.end(), [&](int64_t a, int64_t b) {
            // at() cannot miss here, because every id being sorted was collected from this same
            // table.
            const int64_t pa = channels.at(a).pos, pb = channels.at(b).pos;
            return pa != pb ? pa < pb : a < b;
        });
    };
    byPos(categories);
    byPos(loose);
    std::vector<int64_t> out = loose;
    for (int64_t cat : categories) {
        out.push_back(cat);
        // operator[] yields an empty list for a category without children, so the category is
        // still listed, followed by nothing.
        auto& kids = children[cat];
        byPos(kids);
        out.insert(out.end(), kids.begin(), kids.end());
    }
    return out;
}

int64_t firstTextChannel(int64_t guildId) {
    for (int64_t id : orderedChannels(guildId))
        if (clientState.channels.at(id).type == ChannelText) return id;
    return 0;
}

void selectGuild(int64_t guildId) {
    clientState.currentGuild = guildId;
    if (stateHooks.guildSelected) stateHooks.guildSelected(guildId);
    auto last = clientState.lastChannelByGuild.find(guildId);
    // A remembered channel that has since been removed is passed over for the first text channel;
    // when there is none, openChannel(0) shows the friends page.
    if (last != clientState.lastChannelByGuild.end() && findChannel(last->second)) openChannel(last->second);
    else openChannel(firstTextChannel(guildId));
}

void openChannel(int64_t channelId) {
    ClientState& s = clientState;
    const Channel* c = findChannel(channelId);
    // Only a known category is refused; an id missing from the table still becomes current, as 0
    // does.
    if (c && c->type == ChannelCategory) return;
    s.currentChannel = channelId;
    if (channelId != 0) {
        s.unreadChannels.erase(channelId);
        s.mentionCounts.erase(channelId);
        // DMs are left out, so lastChannelByGuild never gains an entry from them.
        if (c && c->type != ChannelDm) s.lastChannelByGuild[c->guild] = channelId;
    }
    if (stateHooks.channelOpened) stateHooks.channelOpened(channelId);
    askRepaint();
}

void goHome() {
    clientState.currentGuild = 0;
    if (stateHooks.guildSelected) stateHooks.guildSelected(0);
    openChannel(0);
}

int64_t voiceGuild() {
    const Channel* c = findChannel(clientState.voiceChannel);
    return c ? c->guild : 0;
}

void leaveVoiceLocal(bool withSound) {
    // Cleared before the hook runs, so the teardown already sees no connection.
    clientState.voiceChannel = 0;
    if (stateHooks.voiceTornDown) stateHooks.voiceTornDown(withSound);
    askRepaint();
}
