/*
 * Reads and flips the muted-channel and muted-server sets in the settings, saving and repainting
 * after each flip; a channel counts as muted through its own entry or its server's.
 */
#include "chat/mute.h"

#include "base/settings.h"
#include "state/client_state.h"
#include "state/state_hooks.h"

namespace {

// True when the id is now in the set.
bool toggle(std::set<int64_t>& set, int64_t id) {
    if (set.erase(id)) return false;
    set.insert(id);
    return true;
}

}  // namespace

// Server id 0 is never muted.
bool isGuildMuted(int64_t guildId) { return guildId != 0 && settings.mguilds.count(guildId); }

bool isChannelMuted(int64_t channelId) {
    if (settings.mchans.count(channelId)) return true;
    const Channel* c = findChannel(channelId);
    return c && isGuildMuted(c->guild);
}

void toggleChannelMute(int64_t channelId) {
    if (toggle(settings.mchans, channelId)) clientState.unreadChannels.erase(channelId);
    saveSettings();
    askRepaint();
}

void toggleGuildMute(int64_t guildId) {
    toggle(settings.mguilds, guildId);
    saveSettings();
    askRepaint();
}
