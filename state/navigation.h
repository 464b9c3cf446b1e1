// Where the user is: the current server and channel, the display order of a server's
// channels, and the voice connection's local end.
#pragma once

#include <cstdint>
#include <vector>

// A server's channels except DMs, in display order: channels outside any category, then each
// category followed by its children; each group by pos, ties by id.
std::vector<int64_t> orderedChannels(int64_t guildId);

// The first text channel of orderedChannels, 0 when there is none.
int64_t firstTextChannel(int64_t guildId);

// Makes the server current and opens its last opened channel, else its first text channel.
void selectGuild(int64_t guildId);

// Makes the channel current (a category changes nothing): clears its unread mark and mention
// count and remembers it as its server's last channel. 0 is the friends page.
void openChannel(int64_t channelId);

// The home view: no server, the friends page.
void goHome();

// The server of the channel the user is connected to by voice, 0 when none (or a call).
int64_t voiceGuild();

// Ends the voice connection on this side only; the server has already let go.
void leaveVoiceLocal(bool withSound);
