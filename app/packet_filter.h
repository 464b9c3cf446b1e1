// The filter the network thread runs on every packet: voice audio ("va") and screen frames
// ("sv") never reach the user-interface thread's queue.
#pragma once

#include <functional>

#include "net/pkt.h"

// Receivers on the network thread, set by the voice playback and the screen-share viewer;
// until one is set, its frames are dropped there.
extern std::function<void(const Pkt&)> voiceFrameReceiver;
extern std::function<void(const Pkt&)> screenFrameReceiver;

// True when the packet was consumed.
bool mediaPacketFilter(const Pkt& p);
