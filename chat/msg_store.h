// The messages of each channel as far as the client knows them, the incoming message events
// that change them, and the history requests that fill them. Portable; the list painter reads
// it every frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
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
    bool anchor = false;        // a live message arrived while scrolled up: keep the view still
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
// sent.
bool requestHistory(int64_t channelId, int64_t before);

// Tick (ms) of each live message's arrival, for its 420 ms highlight.
extern std::map<int64_t, int64_t> arrivalTimes;

struct InviteEntry {
    int state = 0;          // 0 unknown, 1 requested, 2 answered
    int64_t answeredAt = 0; // tick
    Pkt::Record info;
};
extern std::map<std::string, InviteEntry> inviteCache;
// The cache entry of a code, asking the server when it is unknown or its answer older than
// 60000 ms (a pending request is never repeated).
const InviteEntry& inviteFor(const std::string& code, int64_t now);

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
std::string formatSize(int64_t bytes);
bool isExecutableName(std::string_view name);
