// Channel requests.
#include "net/net.h"
#include "state/id_list.h"
#include "requests/requests.h"

namespace {

// Booleans travel as the integers 0 and 1.
int32_t flag(bool on) { return on ? 1 : 0; }

// Any type other than voice or category, unknown values included, is sent as "text".
const char* typeName(int type) {
    if (type == ChannelVoice) return "voice";
    if (type == ChannelCategory) return "category";
    return "text";
}

}  // namespace

Pkt channelCreatePkt(int64_t guildId, const std::string& name, int type, int64_t parent) {
    return Pkt("channel_create").set("gid", guildId).set("name", name).set("type", typeName(type)).set("parent", parent);
}
void channelCreate(int64_t guildId, const std::string& name, int type, int64_t parent) {
    Net::send(channelCreatePkt(guildId, name, type, parent));
}

Pkt channelUpdatePkt(int64_t channelId, const Channel& edited) {
    Pkt p("channel_update");
    p.set("cid", channelId).set("name", edited.name).set("topic", edited.topic).set("slow", edited.slow);
    // The role ids go out as one field built by joinIds, with privacy as 0 or 1.
    p.set("priv", flag(edited.priv)).set("roles", joinIds(edited.roles));
    p.set("parent", edited.parent).set("ro", flag(edited.readOnly));
    return p;
}
void channelUpdate(int64_t channelId, const Channel& edited) { Net::send(channelUpdatePkt(channelId, edited)); }

Pkt channelMovePkt(int64_t channelId, MoveDir dir) {
    // MoveUp is sent as -1 and MoveDown as 1.
    return Pkt("channel_move").set("cid", channelId).set("dir", int32_t(dir));
}
void channelMove(int64_t channelId, MoveDir dir) { Net::send(channelMovePkt(channelId, dir)); }

// The pairs {5,0} and {7,5} give "5:0,7:5"; an empty list sends an empty order string.
Pkt channelOrderPkt(int64_t guildId, const std::vector<std::pair<int64_t, int64_t>>& channelsWithParents) {
    std::string order;
    for (const auto& [cid, parent] : channelsWithParents) {
        // The comma goes before every pair except the first, so there is none at either end.
        if (!order.empty()) order += ',';
        order += std::to_string(cid) + ":" + std::to_string(parent);
    }
    return Pkt("channel_order").set("gid", guildId).set("order", order);
}
void channelOrder(int64_t guildId, const std::vector<std::pair<int64_t, int64_t>>& channelsWithParents) {
    Net::send(channelOrderPkt(guildId, channelsWithParents));
}

Pkt channelDeletePkt(int64_t channelId) { return Pkt("channel_delete").set("cid", channelId); }
void channelDelete(int64_t channelId) { Net::send(channelDeletePkt(channelId)); }
