// The incoming message events: new messages, changes, deletions, history pages, pinned lists.
#include <algorithm>

#include "chat/chat_hooks.h"
#include "chat/composer_state.h"
#include "chat/msg_store.h"
#include "chat/unread.h"
#include "state/client_state.h"
#include "state/state_hooks.h"
#include "state/typing.h"
#include "ui/scroll.h"

namespace {

// Arrival entries older than this are pruned at the next incoming message, not during paint.
constexpr int64_t kArrivalMs = 420;

// With no hook installed the window counts as unfocused.
bool focused() { return chatHooks.windowFocused && chatHooks.windowFocused(); }

// A pending target above 0 counts too, so a message arriving during a scroll animation still
// anchors. Offset 0 is the bottom of the list.
bool listScrolledUp() {
    const ScrollSlot& s = scrollSlots[ScrollMessages];
    return s.scrollPos > 0 || s.scrollTarget > 0;
}

// Requires messages sorted by ascending id. It returns the first message whose id is at least
// `id`, so one call serves both lookup and insertion point.
std::vector<Msg>::iterator lowerById(std::vector<Msg>& v, int64_t id) {
    return std::lower_bound(v.begin(), v.end(), id, [](const Msg& m, int64_t want) { return m.id < want; });
}

// Every field the server owns; the cached layout goes, the mention stays once seen.
void replaceFields(Msg& m, const Msg& fresh) {
    // Mentions are ORed so that an edit removing the mention does not clear it.
    const bool mentioned = m.mentionsMe || fresh.mentionsMe;
    const int64_t id = m.id;
    m = fresh;
    m.id = id;
    m.mentionsMe = mentioned;
    // Dropping the layout and setting width -1 makes the next measure rebuild it from the new
    // content.
    m.layout.reset();
    m.layoutWidth = -1;
}

}  // namespace

void onMsg(const Pkt& p) {
    if (p.records.empty()) return;
    // The channel id comes from the first record; a packet without one, or with an undecodable
    // message, is ignored.
    const int64_t cid = toInt(recordGet(p.records[0], "cid"));
    Msg m;
    if (cid == 0 || !decodeMsg(p.records[0], m)) return;

    MsgStore& store = msgStore(cid);
    auto at = lowerById(store.messages, m.id);
    if (at != store.messages.end() && at->id == m.id) return;  // already known (a page brought it)
    // Inserting at the lower bound keeps the store sorted by id for later binary searches.
    const Msg& stored = *store.messages.insert(at, std::move(m));
    // An arrival shows for 420 ms; entries of channels nobody looked at go here, not at paint.
    const int64_t now = tickMs();
    std::erase_if(arrivalTimes, [now](const auto& e) { return now - e.second > kArrivalMs; });
    arrivalTimes[stored.id] = now;
    // Only a viewer scrolled up in the current channel gets the anchor mark; at the bottom the new
    // row simply appears.
    if (cid == clientState.currentChannel && listScrolledUp()) store.anchor = true;

    const MessageOutcome out = noteIncomingMessage({cid, stored.id, stored.author, stored.ts, stored.mentionsMe}, focused());
    if (out.notify && notifyMessage) notifyMessage(cid, stored);
    askRepaint();
}

void onMsgUpdate(const Pkt& p) {
    if (p.records.empty()) return;
    Msg fresh;
    if (!decodeMsg(p.records[0], fresh)) return;
    bool changed = false;
    if (Msg* m = findMessage(fresh.id)) {
        replaceFields(*m, fresh);
        changed = true;
    }
    // The pinned list holds its own Msg copies, so they are updated separately from the channel
    // store.
    for (Msg& m : pinnedList.messages)
        if (m.id == fresh.id) {
            replaceFields(m, fresh);
            changed = true;
        }
    if (changed) {
        askRepaint();
        askRepaintPopups();
    }
}

void onMsgDel(const Pkt& p) {
    const int64_t mid = toInt(p.get("mid"));
    if (mid == 0) return;
    int64_t cid = 0;
    // Found by id wherever it is stored (ids are unique across channels); when no store holds
    // it, replies are still marked in the channel the packet names.
    if (findMessage(mid, &cid) == nullptr) cid = toInt(p.get("cid"));
    if (MsgStore* store = findMsgStore(cid)) {
        auto at = lowerById(store->messages, mid);
        if (at != store->messages.end() && at->id == mid) store->messages.erase(at);
        // Replies in that store are marked deleted and lose their author, so replyGone reports
        // them either way.
        for (Msg& m : store->messages)
            if (m.reply == mid) {
                m.replyDeleted = true;
                m.replyAuthor = 0;
            }
    }
    // Every other copy and reference to the message is cleared too: pins, arrival time and the
    // composer's state.
    std::erase_if(pinnedList.messages, [mid](const Msg& m) { return m.id == mid; });
    arrivalTimes.erase(mid);
    composerMessageDeleted(mid);
    askRepaint();
    askRepaintPopups();
}

void onHistory(const Pkt& p) {
    if (p.records.empty()) return;
    // Record 0 is a header carrying "cid" and "more"; messages start at record 1.
    const int64_t cid = toInt(recordGet(p.records[0], "cid"));
    if (cid == 0) return;
    std::vector<Msg> page;
    page.reserve(p.records.size() - 1);
    for (size_t i = 1; i < p.records.size(); ++i) {
        Msg m;
        if (decodeMsg(p.records[i], m)) page.push_back(std::move(m));
    }
    // INT64_MIN stays only when no message decoded, and then activity is left alone.
    int64_t newestTs = INT64_MIN;
    for (const Msg& m : page) newestTs = std::max(newestTs, m.ts);

    MsgStore& store = msgStore(cid);
    // Read before the merge, so the slide-in restarts only when the first page arrives.
    const bool wasLoaded = store.loaded;
    mergeHistory(store, std::move(page));
    store.loaded = true;
    store.requesting = false;
    // Only "1" means older pages remain; any other value marks the channel start as reached.
    store.more = recordGet(p.records[0], "more") == "1";

    if (newestTs != INT64_MIN && findChannel(cid)) {
        int64_t& activity = clientState.lastActivity[cid];
        // Taking the maximum keeps an older page from moving the channel's activity back in time.
        activity = std::max(activity, newestTs);
    }
    if (cid == clientState.currentChannel && !wasLoaded) listSlideStart = tickMs();
    noteHistoryLoaded(cid, focused());
    askRepaint();
}

void onPins(const Pkt& p) {
    if (p.records.empty()) return;
    const int64_t cid = toInt(recordGet(p.records[0], "cid"));
    // A pins reply for a channel other than the one the pinned list shows is dropped.
    if (cid == 0 || cid != pinnedList.channelId) return;
    // The list is replaced whole, so pins removed on the server disappear here.
    pinnedList.messages.clear();
    for (size_t i = 1; i < p.records.size(); ++i) {
        Msg m;
        if (decodeMsg(p.records[i], m)) pinnedList.messages.push_back(std::move(m));
    }
    pinnedList.arrived = true;
    askRepaintPopups();
    askRepaint();
}
