// Who is typing where: an entry lasts 6000 ms after the last notice.
#pragma once

#include <cstdint>

constexpr int64_t kTypingMs = 6000;

// Milliseconds of a steady clock, the time base of the typing entries.
int64_t tickMs();

// A "typing" notice; ignored for channels the client does not know.
void noteTyping(int64_t channelId, int64_t userId, int64_t now);

// Drops the entries that ran out; true when any did.
bool expireTyping(int64_t now);
