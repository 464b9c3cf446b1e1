// Muted channels and servers, kept in the settings record (mchans, mguilds) and saved at once.
#pragma once

#include <cstdint>

// In the muted channels, or its server is in the muted servers.
bool isChannelMuted(int64_t channelId);
bool isGuildMuted(int64_t guildId);

// Muting a channel also clears its unread mark (its mention count stays).
void toggleChannelMute(int64_t channelId);
void toggleGuildMute(int64_t guildId);
