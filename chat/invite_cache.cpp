// What the server said about the invite codes found in messages, for the invite cards.
#include "chat/msg_store.h"
#include "requests/requests.h"
#include "state/state_hooks.h"
#include "state/typing.h"

namespace {
constexpr int64_t kInviteStaleMs = 60000;
}

std::map<std::string, InviteCacheEntry> inviteCache;

const InviteCacheEntry& inviteFor(const std::string& code, int64_t now) {
    InviteCacheEntry& e = inviteCache[code];
    // While a request is out, repeated calls on each frame return the entry and send nothing more.
    if (e.asking) return e;
    // State 0 is never asked, 1 is asked before any answer, and 2 is answered. A state-2 entry
    // older than 60000 ms is asked again but keeps its state and info until onInviteInfo
    // overwrites them.
    if (e.state == 0 || (e.state == 2 && now - e.answeredAt > kInviteStaleMs)) {
        if (e.state == 0) e.state = 1;
        e.asking = true;
        inviteInfo(code);
    }
    return e;
}

void onInviteInfo(const Pkt& p) {
    if (p.records.empty()) return;
    const std::string& code = recordGet(p.records[0], "code");
    if (code.empty()) return;
    // An answer is stored even for a code this cache never asked about.
    InviteCacheEntry& e = inviteCache[code];
    e.state = 2;
    e.answeredAt = tickMs();
    e.asking = false;
    e.info = p.records[0];
    askRepaint();
}
