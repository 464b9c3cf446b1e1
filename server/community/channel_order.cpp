// Moving channels: one step within their group, or a whole new order (with new parents).
// Positions count within a group (the channels sharing a parent) from 0.
#include <algorithm>
#include <map>
#include <set>

#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

namespace {

struct Placement {
    int64_t parent = 0, pos = 0;
};

// Writes the placements that differ from the stored ones.
bool writePlacements(Db& db, const GuildView& v, const std::map<int64_t, Placement>& next) {
    Transaction tx(db);
    for (const auto& [cid, pl] : next) {
        const ChannelRow* ch = v.channel(cid);
        if (ch->parent == pl.parent && ch->pos == pl.pos) continue;
        Stmt q(db, "UPDATE channels SET parent = ?1, pos = ?2 WHERE id = ?3");
        q.bind(1, pl.parent).bind(2, pl.pos).bind(3, cid);
        if (!q.run()) return false;
    }
    return tx.commit();
}

// The channels of one group in their current order.
std::vector<const ChannelRow*> group(const GuildView& v, int64_t parent) {
    std::vector<const ChannelRow*> out;
    for (const ChannelRow& ch : v.channels)
        if (ch.parent == parent) out.push_back(&ch);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->pos != b->pos ? a->pos < b->pos : a->id < b->id; });
    return out;
}

}  // namespace

void onChannelMove(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = managedChannel(s, c, p, me->id);
    if (!t) return;
    const std::string& dir = p.get("dir");
    if (dir != "-1" && dir != "1") return sendError(s, c, p.type, "Move a channel up (-1) or down (1).");
    auto g = group(t->v, t->ch.parent);
    const size_t at = size_t(std::find_if(g.begin(), g.end(), [&](auto* ch) { return ch->id == t->ch.id; }) - g.begin());
    const size_t to = dir == "-1" ? at - 1 : at + 1;
    if (at == 0 && dir == "-1") return sendError(s, c, p.type, "That channel is already at the top.");
    if (to >= g.size()) return sendError(s, c, p.type, "That channel is already at the bottom.");
    std::swap(g[at], g[to]);
    std::map<int64_t, Placement> next;
    for (size_t i = 0; i < g.size(); ++i) next[g[i]->id] = {t->ch.parent, int64_t(i)};
    if (!writePlacements(s.accounts.db, t->v, next)) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, t->v);
    sendOk(s, c, p.type, "");
}

// "order" lists channel ids in display order; a piece "cid:parent" also sets the parent,
// a bare "cid" keeps it. Channels not listed (such as private ones the mover cannot see)
// keep their parent and follow the listed ones of their group in their old order.
void onChannelOrder(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageChannels)) return;
    const std::string& text = p.get("order");
    if (text.size() > kMaxIdListBytes) return sendError(s, c, p.type, "That order is too long.");

    std::vector<std::pair<int64_t, int64_t>> listed;  // cid, parent
    std::set<int64_t> seen;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const size_t colon = piece.find(':');
        Pkt fields;
        fields.set("cid", piece.substr(0, colon));
        auto cid = idField(fields, "cid");
        const ChannelRow* ch = cid ? v->channel(*cid) : nullptr;
        if (!ch || !channelPerms(*v, *ch, me->id) || !seen.insert(*cid).second)
            return sendError(s, c, p.type, "That order names a channel more than once or one that doesn't exist.");
        int64_t parent = ch->parent;
        if (colon != std::string::npos) {
            fields.set("parent", piece.substr(colon + 1));
            auto pr = idOrZeroField(fields, "parent");
            const ChannelRow* cat = pr && *pr ? v->channel(*pr) : nullptr;
            if (!pr || (*pr && (!cat || cat->type != "category" || ch->type == "category")))
                return sendError(s, c, p.type, "A channel can only go into a category of this server.");
            parent = *pr;
        }
        listed.emplace_back(*cid, parent);
    }

    std::map<int64_t, std::vector<int64_t>> groups;  // parent → channel ids in the new order
    for (const auto& [cid, parent] : listed) groups[parent].push_back(cid);
    std::vector<const ChannelRow*> rest;
    for (const ChannelRow& ch : v->channels)
        if (!seen.count(ch.id)) rest.push_back(&ch);
    std::sort(rest.begin(), rest.end(), [](auto* a, auto* b) { return a->pos != b->pos ? a->pos < b->pos : a->id < b->id; });
    for (const ChannelRow* ch : rest) groups[ch->parent].push_back(ch->id);
    std::map<int64_t, Placement> next;
    for (const auto& [parent, ids] : groups)
        for (size_t i = 0; i < ids.size(); ++i) next[ids[i]] = {parent, int64_t(i)};
    if (!writePlacements(s.accounts.db, *v, next)) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "");
}
