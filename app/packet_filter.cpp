/*
 * Diverts "va" and "sv" packets to their receivers; both count as consumed even with no receiver
 * set, and other packets pass on.
 */
#include "app/packet_filter.h"

std::function<void(const Pkt&)> voiceFrameReceiver;
std::function<void(const Pkt&)> screenFrameReceiver;

bool mediaPacketFilter(const Pkt& p) {
    const std::function<void(const Pkt&)>* receiver = p.type == "va"   ? &voiceFrameReceiver
                                                      : p.type == "sv" ? &screenFrameReceiver
                                                                       : nullptr;
    if (!receiver) return false;
    if (*receiver) (*receiver)(p);
    return true;
}
