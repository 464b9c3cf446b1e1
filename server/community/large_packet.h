// Frames for packets with more records than the client's own encoder writes (a "ready" or
// "guild" snapshot of a big server): the same layout, up to the 65535 records the client
// reads.
#pragma once

#include <string>

#include "net/pkt.h"

constexpr size_t kMaxReadRecords = 65535;

// One complete frame; empty when the packet does not fit a frame the client accepts
// (too many records or fields, a key or type over 255 bytes, a body over 16 MiB).
std::string encodeLargePkt(const Pkt& p);
