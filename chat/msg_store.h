// The messages of each channel as far as the client knows them, the incoming message events
// that change them, and the history requests that fill them. Portable; the list painter reads
// it every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chat/msg.h"
#include "net/pkt.h"

struct MsgStore {
    std::vector<Msg> messages;  // ascending id
    bool loaded = false;        // a history reply arrived
    bool requesting = false;    // a history request is pending
    bool more = false;          // older messages exist on the server
    int64_t requestTime = 0;    // tick of the last history request
    int contentHeight = 0;      // list height at the last paint (scroll anchoring)
    bool anchor = false;        // a live message arrived in the current channel while the list was
                                // scrolled up (the messages scroll slot above 0): the next paint
                                // keeps the view still and clears it
};

// The store of a channel, created on first use.
MsgStore& msgStore(int64_t channelId);
// Null when the channel has none yet.
MsgStore* findMsgStore(int64_t channelId);
// Signing out forgets every store and the per-message state below.
void clearMsgStores();
// A stored message by id in any channel; `channelId` receives its channel. Null when unknown.
Msg* findMessage(int64_t messageId, int64_t* channelId = nullptr);

// Incoming events (the dispatcher hands the packets on as they are).
void onMsg(const Pkt& p);
void onMsgUpdate(const Pkt& p);
void onMsgDel(const Pkt& p);
void onHistory(const Pkt& p);
void onPins(const Pkt& p);
void onInviteInfo(const Pkt& p);

// The page followed by every stored message newer than the page's last (all of them when the
// page is empty).
void mergeHistory(MsgStore& store, std::vector<Msg> page);

// "history" {cid, before when not 0}, unless one is pending and younger than 5000 ms. True when
// sent. The list's 16 ms frame timer is the painter's to start.
bool requestHistory(int64_t channelId, int64_t before);
bool requestHistory(int64_t channelId, int64_t before, int64_t now);
// The newest page of a channel whose store never got a history reply (opening a channel).
void requestFirstPage(int64_t channelId);
// The id of the newest stored message of a channel, 0 when none.
int64_t newestStoredId(int64_t channelId);

// Tick (ms) at which the list's slide-in last restarted: a history reply that loads the current
// channel for the first time sets it. The painter also sets it when a channel becomes current.
extern int64_t listSlideStart;

// A live message that should reach the desktop notifications; empty until they exist.
extern std::function<void(int64_t channelId, const Msg& m)> notifyMessage;

// Wires the stores into the navigation: the newest stored id for acknowledging, the first page
// of a channel when it is opened, and forgetting every store on sign-out. Called once at start,
// after the application's own hooks are set.
void installMessageHooks();

// Tick (ms) of each live message's arrival, for its 420 ms highlight; entries older than that
// are dropped when the next message arrives (and by the painter once shown).
extern std::map<int64_t, int64_t> arrivalTimes;

struct InviteCacheEntry {
    int state = 0;          // 0 unknown, 1 requested, 2 answered
    int64_t answeredAt = 0; // tick
    bool asking = false;    // a request is on its way (also while an old answer is still shown)
    Pkt::Record info;       // the "invite_info" record: "code", "bad", "name", "online", "members",
                            // "joined", "gid", "icon", "badge"
};
extern std::map<std::string, InviteCacheEntry> inviteCache;
// The cache entry of a code, asking the server when it is unknown or its answer older than
// 60000 ms (a pending request is never repeated).
const InviteCacheEntry& inviteFor(const std::string& code, int64_t now);

// The pinned messages popover's list.
struct PinnedList {
    int64_t channelId = 0;
    std::vector<Msg> messages;
    bool arrived = false;
};
extern PinnedList pinnedList;

// Grouping: whether message i of the list starts a group (first, another author, previous not
// normal, more than 7 minutes later, or a reply). Non-normal messages never group.
bool startsGroup(const std::vector<Msg>& messages, size_t i);

// Local time: long form "Today at 09:05", "Yesterday at 09:05" or "3.1.2026 09:05"; short form
// "09:05". Empty for a time the C library cannot convert.
std::string formatTime(int64_t ms, bool longForm);
std::string formatTime(int64_t ms, bool longForm, int64_t nowMs);
std::string formatSize(int64_t bytes);
// The extension after the last ".", compared lower-cased.
bool isExecutableName(std::string_view name);
bool isImageName(std::string_view name);  // png, jpg, jpeg, gif, bmp
