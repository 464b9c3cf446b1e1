/*
 * Caches, per channel, which users may see it and their permission masks in s.messages.channels.
 * channelAccess fills a missing entry from the guild's data or from the dms table. refreshViewers
 * rebuilds or drops the entries of a guild that changed. sendToViewers combines an entry with
 * s.connsByUser to encode a packet once and queue it on every viewer's connections.
 */
#include "server/messages/viewers.h"

#include "server/community/perms.h"
#include "net/perm_bits.h"

namespace {

ChannelAccess accessFor(const GuildView& v, const ChannelRow& ch) {
    ChannelAccess a;
    a.gid = v.g.id;
    a.slow = ch.slow;
    for (const auto& [uid, m] : v.members)
        if (auto p = channelPerms(v, ch, uid)) a.viewers.emplace(uid, *p);
    return a;
}

bool holdsMessages(const ChannelRow& ch) { return ch.type == "text"; }

}  // namespace

const ChannelAccess* channelAccess(Server& s, int64_t cid) {
    auto& kept = s.messages.channels;
    if (auto it = kept.find(cid); it != kept.end()) return &it->second;
    Db& db = s.accounts.db;
    // A nonzero guild id marks a guild channel; otherwise the channel is looked up as a direct
    // message.
    if (const int64_t gid = guildOfChannel(db, cid)) {
        auto v = loadGuild(db, gid);
        const ChannelRow* ch = v ? v->channel(cid) : nullptr;
        // Missing or non-text guild channels return null without being cached.
        if (!ch || !holdsMessages(*ch)) return nullptr;
        return &kept.emplace(cid, accessFor(*v, *ch)).first->second;
    }
    Stmt q(db, "SELECT ua, ub FROM dms WHERE cid = ?1");
    q.bind(1, cid);
    if (!q.row()) return nullptr;
    ChannelAccess a;
    // Both participants get the fixed DmPermissions mask.
    a.viewers.emplace(q.i64(0), DmPermissions);
    a.viewers.emplace(q.i64(1), DmPermissions);
    return &kept.emplace(cid, std::move(a)).first->second;
}

std::optional<int64_t> viewerPerms(const ChannelAccess* a, int64_t uid) {
    if (!a) return std::nullopt;
    auto it = a->viewers.find(uid);
    if (it == a->viewers.end()) return std::nullopt;
    return it->second;
}

void refreshViewers(Server& s, const GuildView* before, const GuildView* after) {
    // A deleted guild has only `before`, so its id comes from there.
    const int64_t gid = after ? after->g.id : before ? before->g.id : 0;
    if (gid == 0) return;
    auto& kept = s.messages.channels;
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->second.gid != gid) {
            ++it;
            continue;
        }
        const ChannelRow* ch = after ? after->channel(it->first) : nullptr;
        // An entry is erased when its channel left the guild or stopped holding messages.
        if (!ch || !holdsMessages(*ch)) {
            it = kept.erase(it);
        } else {
            it->second = accessFor(*after, *ch);
            ++it;
        }
    }
}

void sendToViewers(Server& s, const ChannelAccess& a, const Pkt& p, int64_t exceptUid) {
    // Connections of the viewers: walks whichever is smaller, the viewers or the users online.
    std::vector<Conn*> to;
    auto add = [&](int64_t uid, const std::vector<Conn*>& conns) {
        if (uid != exceptUid) to.insert(to.end(), conns.begin(), conns.end());
    };
    // Iterates the smaller map and looks ids up in the other, so the cost follows the smaller
    // side.
    if (a.viewers.size() <= s.connsByUser.size()) {
        for (const auto& [uid, perms] : a.viewers)
            if (auto it = s.connsByUser.find(uid); it != s.connsByUser.end()) add(uid, it->second);
    } else {
        for (const auto& [uid, conns] : s.connsByUser)
            if (a.viewers.count(uid)) add(uid, conns);
    }
    // Nothing is encoded when no connection would receive it.
    if (to.empty()) return;
    const std::string frame = encodeFrame(p);
    for (Conn* c : to) sendFrame(s, *c, frame);
}
