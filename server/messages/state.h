// What the message part keeps between packets: the last id handed out, who may see each
// channel that has been used, and the short-lived clocks of slowmode, typing and the send
// limit. Messages themselves live in the database.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "server/ratelimit.h"

// Who may see a text or direct-message channel, with each viewer's mask there. Built from
// the server's state when a channel is first used and rebuilt whenever the server changes
// (members, roles, channel settings, bans), so sending never computes permissions again.
struct ChannelAccess {
    int64_t gid = 0;   // 0 for a direct-message channel
    int64_t slow = 0;  // slowmode seconds
    std::unordered_map<int64_t, int64_t> viewers;  // uid → mask in the channel
};

// A (user, channel) pair as one key.
struct UserChannel {
    int64_t uid = 0, cid = 0;
    bool operator==(const UserChannel& o) const { return uid == o.uid && cid == o.cid; }
};
struct UserChannelHash {
    size_t operator()(const UserChannel& k) const {
        return std::hash<int64_t>()(k.uid) * 1000003u ^ std::hash<int64_t>()(k.cid);
    }
};

struct Messages {
    int64_t lastId = 0;  // the newest id handed out (or stored, at start)
    std::unordered_map<int64_t, ChannelAccess> channels;  // by channel id
    std::unordered_map<UserChannel, double, UserChannelHash> lastSend;    // slowmode: monotonic seconds
    std::unordered_map<UserChannel, double, UserChannelHash> lastTyping;  // relay throttle
    RateLimiter sendsByAccount;
};
