/*
 * Keeps one MsgStore per channel in a map, each holding its messages in ascending id order, which
 * findMessage, mergeHistory and newestStoredId all rely on. mergeHistory fills a store from
 * history pages, and requestHistory throttles the requests for them through the store's requesting
 * flag and tick. clearMsgStores wipes the stores together with the arrival times, the pinned list
 * and the slide start.
 */
#include "chat/msg_store.h"

#include <algorithm>
#include <climits>

#include "chat/ack.h"
#include "chat/chat_hooks.h"
#include "requests/requests.h"
#include "session/auth_state.h"
#include "state/state_hooks.h"
#include "state/typing.h"

namespace {

// std::map keeps references to a store valid while other channels' stores are created.
std::map<int64_t, MsgStore> stores;

constexpr int64_t kHistoryRetryMs = 5000;
constexpr int64_t kGroupGapMs = 420000;

}  // namespace

std::map<int64_t, int64_t> arrivalTimes;
PinnedList pinnedList;
int64_t listSlideStart = 0;
std::function<void(int64_t channelId, const Msg& m)> notifyMessage;

MsgStore& msgStore(int64_t channelId) { return stores[channelId]; }

MsgStore* findMsgStore(int64_t channelId) {
    auto it = stores.find(channelId);
    return it == stores.end() ? nullptr : &it->second;
}

void clearMsgStores() {
    stores.clear();
    arrivalTimes.clear();
    pinnedList = {};
    listSlideStart = 0;
}

// Tries each channel's store in turn with a binary search on id, so the first store holding the id
// wins; `channelId` is written only on a hit.
Msg* findMessage(int64_t messageId, int64_t* channelId) {
    for (auto& [cid, store] : stores) {
        auto& v = store.messages;
        auto it = std::lower_bound(v.begin(), v.end(), messageId, [](const Msg& m, int64_t id) { return m.id < id; });
        if (it != v.end() && it->id == messageId) {
            if (channelId) *channelId = cid;
            return &*it;
        }
    }
    return nullptr;
}

int64_t newestStoredId(int64_t channelId) {
    const MsgStore* s = findMsgStore(channelId);
    return s && !s->messages.empty() ? s->messages.back().id : 0;
}

// Example: stored ids 5, 8, 12 and a page of 8, 3, 8 sort and deduplicate to 3, 8 with last 8;
// then 12 is appended, giving 3, 8, 12. The stored 5 is dropped because it is not newer than the
// page's last.
void mergeHistory(MsgStore& store, std::vector<Msg> page) {
    // The store's order is what every look-up relies on, whatever order the page came in.
    std::stable_sort(page.begin(), page.end(), [](const Msg& a, const Msg& b) { return a.id < b.id; });
    page.erase(std::unique(page.begin(), page.end(), [](const Msg& a, const Msg& b) { return a.id == b.id; }),
               page.end());
    const int64_t last = page.empty() ? INT64_MIN : page.back().id;
    // Sized once: the store keeps what it holds, and a channel's messages are most of the
    // client's memory.
    const auto newer = std::upper_bound(store.messages.begin(), store.messages.end(), last,
                                        [](int64_t id, const Msg& m) { return id < m.id; });
    page.reserve(page.size() + size_t(store.messages.end() - newer));
    for (Msg& m : store.messages)
        if (m.id > last) page.push_back(std::move(m));
    store.messages = std::move(page);
}

// A pending request blocks another only for 5000 ms after its tick; past that a new one goes out
// even while the flag is still set, and the wait restarts.
bool requestHistory(int64_t channelId, int64_t before, int64_t now) {
    MsgStore& s = msgStore(channelId);
    if (s.requesting && now - s.requestTime < kHistoryRetryMs) return false;
    s.requesting = true;
    s.requestTime = now;
    historyRequest(channelId, before);
    askRepaint();
    return true;
}

bool requestHistory(int64_t channelId, int64_t before) { return requestHistory(channelId, before, tickMs()); }

void requestFirstPage(int64_t channelId) {
    const MsgStore* s = findMsgStore(channelId);
    if (!s || !s->loaded) requestHistory(channelId, 0);
}

// Example: prev.ts 1000 and m.ts 421001 exceed 1000 + 420000, so a group starts; m.ts 421000
// continues it. A prev.ts too close to INT64_MAX to add the gap continues the group.
bool startsGroup(const std::vector<Msg>& messages, size_t i) {
    if (i == 0 || i >= messages.size()) return true;
    const Msg& m = messages[i];
    const Msg& prev = messages[i - 1];
    if (!isNormal(m) || !isNormal(prev) || m.author != prev.author || m.reply != 0) return true;
    // Written without a subtraction: timestamps come from the wire and may be anything.
    return prev.ts <= INT64_MAX - kGroupGapMs && m.ts > prev.ts + kGroupGapMs;
}

void installMessageHooks() {
    newestStoredMessageId = newestStoredId;
    chatHooks.requestHistory = requestFirstPage;
    // Wraps whatever handler is set at this moment and runs it before clearing the stores; a
    // handler assigned later would replace this one.
    authHooks.clearClientState = [before = authHooks.clearClientState] {
        if (before) before();
        clearMsgStores();
    };
}
