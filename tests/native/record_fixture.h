// One entity of every record kind, as plain values: the server's record writer turns them into
// records (record_writer.cpp) and the client's reader must give them back (record_agreement_test).
#pragma once

#include <cstdint>

namespace fixture {

// offlineUid is the id of a copy of the other user that the writer sends as offline.
inline constexpr int64_t ownUid = 40, otherUid = 41, offlineUid = 42;
inline constexpr const char* ownName = "ada";
inline constexpr const char* otherName = "grace";
inline constexpr const char* otherDisplay = "Grace H.";
inline constexpr const char* otherStatus = "dnd";
inline constexpr const char* otherCustom = "Compiling";
inline constexpr const char* otherAvatar = "f00d";
inline constexpr const char* otherBannerImage = "beef";
inline constexpr int64_t otherEarned = 3, otherHidden = 1;  // shows badge 2 only
inline constexpr int64_t otherBannerColour = 0x123456;
inline constexpr int64_t ownEarned = 1, ownHidden = 0;

inline constexpr int64_t gid = 7;
inline constexpr const char* guildName = "Harbour";
inline constexpr const char* guildDesc = "Boats and tea";
inline constexpr const char* guildIcon = "c0ffee";
inline constexpr int64_t guildBadge = 2, guildCreated = 1700000000;
// This is kept as the server's comma-separated text. The client must read it back as the ids {11,
// 12}, and 11 is also rid.
inline constexpr const char* autoRoles = "11,12";
// joinCid shares the id 9 with cid, so the join channel is the text channel written below.
inline constexpr int64_t joinCid = 9, leaveCid = 10;
inline constexpr const char* joinMsg = "Welcome {user}";
inline constexpr const char* leaveMsg = "{user} left";

inline constexpr int64_t rid = 11;
inline constexpr const char* roleName = "Crew";
inline constexpr int64_t roleColour = 0xABCDEF, rolePerms = 0x30, rolePos = 3, roleIcon = 5;

inline constexpr int64_t joined = 1700000100;

inline constexpr int64_t cid = 9, categoryId = 8, dmCid = 20;
inline constexpr const char* channelName = "deck";
inline constexpr const char* channelTopic = "All hands";
// ack is below last, which is what makes the text channel count as unread on the client.
inline constexpr int64_t slow = 5, channelPos = 2, channelPerms = 0x7ff, last = 500, ack = 400;
// dmAck equals dmLast, so the DM reads back as fully read.
inline constexpr int64_t dmLast = 30, dmAck = 30;

}  // namespace fixture
