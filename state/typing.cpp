/*
 * Tracks typing indicators as expiry times in clientState.typing on a steady clock, so changes to
 * the wall clock neither stretch nor cut them.
 */
#include "state/typing.h"

#include <chrono>

#include "state/client_state.h"

int64_t tickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void noteTyping(int64_t channelId, int64_t userId, int64_t now) {
    if (!findChannel(channelId) || userId == 0) return;
    // A repeated notice overwrites the expiry: notices at 1000 and 4000 keep the entry until
    // 10000.
    clientState.typing[channelId][userId] = now + kTypingMs;
}

bool expireTyping(int64_t now) {
    bool changed = false;
    for (auto it = clientState.typing.begin(); it != clientState.typing.end();) {
        // An entry expiring exactly at now is dropped; a channel left with no entries is erased
        // too, so the map holds only channels where someone is typing.
        changed |= std::erase_if(it->second, [&](const auto& kv) { return kv.second <= now; }) > 0;
        it = it->second.empty() ? clientState.typing.erase(it) : std::next(it);
    }
    return changed;
}
