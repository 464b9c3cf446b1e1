/*
 * Turns the rows of a bans or invites answer into entries for the server settings pages, reading
 * each field by its key.
 */
#include "state/server_lists.h"

std::vector<BanEntry> decodeBans(const Pkt& p) {
    std::vector<BanEntry> out;
    // Every record after the header becomes a row, whatever keys it carries; none is filtered, so
    // a packet with only a header gives an empty list.
    for (size_t i = 1; i < p.records.size(); ++i) {
        const auto& r = p.records[i];
        out.push_back({toInt(recordGet(r, "uid")), recordGet(r, "name"), recordGet(r, "reason")});
    }
    return out;
}

std::vector<InviteEntry> decodeInvites(const Pkt& p) {
    std::vector<InviteEntry> out;
    for (size_t i = 1; i < p.records.size(); ++i) {
        const auto& r = p.records[i];
        out.push_back({recordGet(r, "code"), toInt(recordGet(r, "uid")), recordGet(r, "name"),
                       toInt(recordGet(r, "uses")), toInt(recordGet(r, "expires"))});
    }
    return out;
}
