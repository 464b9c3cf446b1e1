// Telling the server how far the user has read a channel.
#pragma once

#include <cstdint>
#include <functional>

#include "net/pkt.h"

// The id of the newest message in a channel's message store, 0 when none is stored. Set by the
// message store; empty reads as 0.
extern std::function<int64_t(int64_t channelId)> newestStoredMessageId;

// "ack" {cid, mid}.
Pkt ackPkt(int64_t channelId, int64_t messageId);

// Text and DM channels only: N = the larger of the channel's last id and its newest stored
// message; when the channel's ack is below N, last and ack become N and "ack" is sent with N.
// Returns the id sent, 0 when nothing was sent.
int64_t ackChannel(int64_t channelId);
