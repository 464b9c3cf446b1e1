/*
 * Delivers packets to users' live connections and keeps clients' copies of users, servers and
 * presence current. connsByUser maps each user id to its connections. sendToUser and sendToUsers
 * encode a frame once and write it to each connection. After a server change, publishGuildChange
 * compares the old view with a fresh one for each online member: newcomers get the whole "guild",
 * leavers a "remove", and the rest a "sync"/"remove" diff. Presence changes queue in
 * noteConnectionChange and go out in batches from flushPresence.
 */
#include "server/community/fanout.h"

#include <algorithm>
#include <map>
#include <set>

#include "server/accounts/users.h"
#include "server/community/perms.h"
#include "server/community/records.h"
#include "server/messages/handlers.h"

namespace {

// 0 when the user has no read mark in that channel.
int64_t ackIn(const std::map<int64_t, int64_t>& marks, int64_t cid) {
    auto it = marks.find(cid);
    return it == marks.end() ? 0 : it->second;
}

// The channel records a member gets, by channel id.
std::map<int64_t, Pkt::Record> channelRecordsFor(const GuildView& v, int64_t uid,
                                                 const std::map<int64_t, int64_t>& marks) {
    std::map<int64_t, Pkt::Record> out;
    for (const ChannelRow& c : v.channels)
        if (auto p = channelPerms(v, c, uid)) out.emplace(c.id, channelRecord(c, *p, ackIn(marks, c.id)));
    return out;
}

void appendUser(Server& s, std::vector<Pkt::Record>& out, int64_t uid, int64_t viewer,
                const std::unordered_set<int64_t>& online) {
    auto u = userById(s.accounts.db, uid);
    if (!u) return;
    // The viewer gets their own fuller record; others get the public one with an online flag.
    out.push_back(uid == viewer ? ownUserRecord(*u) : userRecord(*u, online.count(uid) > 0));
}

std::set<int64_t> memberIds(const GuildView* v) {
    std::set<int64_t> out;
    if (v)
        for (const auto& [uid, m] : v->members) out.insert(uid);
    return out;
}

// "sync" and "remove" for a user who was and still is a member.
void sendDiff(Server& s, const GuildView& a, const GuildView& b, int64_t uid,
              const std::unordered_set<int64_t>& online) {
    Pkt sync("sync"), removal("remove");
    for (const auto& [mid, m] : b.members)
        if (!a.member(mid)) appendUser(s, sync.records, mid, uid, online);
    // The server record is sent only when its record text changed.
    if (guildRecord(a.g) != guildRecord(b.g)) sync.records.push_back(guildRecord(b.g));
    for (const RoleRow& r : b.roles) {
        const RoleRow* old = a.role(r.id);
        if (!old || roleRecord(*old) != roleRecord(r)) sync.records.push_back(roleRecord(r));
    }
    // The same read marks are used for both views, so only channel or permission changes make
    // records differ.
    const auto marks = readMarks(s.accounts.db, uid);
    const auto before = channelRecordsFor(a, uid, marks);
    const auto after = channelRecordsFor(b, uid, marks);
    for (const auto& [cid, rec] : after) {
        auto it = before.find(cid);
        if (it == before.end() || it->second != rec) sync.records.push_back(rec);
    }
    for (const auto& [mid, m] : b.members) {
        const MemberRow* old = a.member(mid);
        if (!old || memberRecord(b.g.id, *old) != memberRecord(b.g.id, m)) sync.records.push_back(memberRecord(b.g.id, m));
    }
    for (const auto& [cid, rec] : before)
        if (!after.count(cid)) removal.records.push_back(removeChannelRecord(cid));
    for (const auto& [mid, m] : a.members)
        if (!b.member(mid)) removal.records.push_back(removeMemberRecord(a.g.id, mid));
    for (const RoleRow& r : a.roles)
        if (!b.role(r.id)) removal.records.push_back(removeRoleRecord(r.id));
    // Each packet is sent only when non-empty, and additions go before removals.
    if (!sync.records.empty()) sendToUser(s, uid, sync);
    if (!removal.records.empty()) sendToUser(s, uid, removal);
}

}  // namespace

std::vector<Conn*> connsOf(Server& s, int64_t uid) {
    auto it = s.connsByUser.find(uid);
    // uid 0 means not signed in and never yields connections. The result is a copy of the list.
    return it == s.connsByUser.end() || uid == 0 ? std::vector<Conn*>() : it->second;
}

bool isOnline(Server& s, int64_t uid) { return uid != 0 && s.connsByUser.count(uid) > 0; }

std::unordered_set<int64_t> onlineUsers(Server& s) {
    std::unordered_set<int64_t> out;
    out.reserve(s.connsByUser.size());
    for (const auto& [uid, list] : s.connsByUser) out.insert(uid);
    return out;
}

void sendToUser(Server& s, int64_t uid, const Pkt& p) {
    const auto conns = connsOf(s, uid);
    // With one connection, the packet goes through sendPkt without a shared encoding.
    if (conns.size() == 1) return sendPkt(s, *conns[0], p);
    if (conns.empty()) return;
    const std::string frame = encodeFrame(p);
    for (Conn* c : conns) sendFrame(s, *c, frame);
}

void sendToUsers(Server& s, const std::vector<int64_t>& uids, const Pkt& p) {
    std::string frame;
    for (int64_t uid : uids) {
        auto it = s.connsByUser.find(uid);
        if (it == s.connsByUser.end()) continue;
        // The frame is encoded lazily, once, and only when at least one recipient is online.
        if (frame.empty()) frame = encodeFrame(p);
        // A copy: a failed write closes the connection, which takes it out of the list.
        const std::vector<Conn*> conns = it->second;
        for (Conn* c : conns) sendFrame(s, *c, frame);
    }
}

std::vector<int64_t> audienceOf(Db& db, int64_t uid) {
    std::vector<int64_t> out;
    // UNION removes duplicates. The set covers fellow server members (uid itself is filtered
    // below), relations in both directions and both sides of direct conversations.
    Stmt q(db,
           "SELECT m2.uid FROM members m1 JOIN members m2 ON m2.gid = m1.gid WHERE m1.uid = ?1 "
           "UNION SELECT other FROM relations WHERE uid = ?1 "
           "UNION SELECT uid FROM relations WHERE other = ?1 "
           "UNION SELECT ub FROM dms WHERE ua = ?1 "
           "UNION SELECT ua FROM dms WHERE ub = ?1");
    q.bind(1, uid);
    while (q.row())
        if (q.i64(0) != uid) out.push_back(q.i64(0));
    return out;
}

void publishUser(Server& s, int64_t uid) {
    auto u = userById(s.accounts.db, uid);
    if (!u) return;
    const bool online = isOnline(s, uid);
    Pkt others("sync");
    others.records.push_back(userRecord(*u, online));
    sendToUsers(s, audienceOf(s.accounts.db, uid), others);
    // The user's own connections get the fuller own record rather than the public one.
    Pkt own("sync");
    own.records.push_back(ownUserRecord(*u));
    sendToUser(s, uid, own);
}

Pkt guildPacket(Server& s, const GuildView& v, int64_t uid) {
    const auto online = onlineUsers(s);
    Pkt p("guild");
    // The record order is a "gid" header, the server, the member users, roles, the channels
    // visible to uid, then the members.
    p.records.push_back({{"gid", std::to_string(v.g.id)}});
    p.records.push_back(guildRecord(v.g));
    std::vector<int64_t> ids;
    ids.reserve(v.members.size());
    for (const auto& [mid, m] : v.members) ids.push_back(mid);
    // Members whose account can't be loaded get no user record.
    for (const User& u : usersByIds(s.accounts.db, ids))
        p.records.push_back(u.id == uid ? ownUserRecord(u) : userRecord(u, online.count(u.id) > 0));
    for (const RoleRow& r : v.roles) p.records.push_back(roleRecord(r));
    for (auto& [cid, rec] : channelRecordsFor(v, uid, readMarks(s.accounts.db, uid))) p.records.push_back(rec);
    for (const auto& [mid, m] : v.members) p.records.push_back(memberRecord(v.g.id, m));
    return p;
}

void publishGuildChange(Server& s, const GuildView* before, const GuildView* after) {
    const auto online = onlineUsers(s);
    std::set<int64_t> concerned = memberIds(before);
    for (int64_t uid : memberIds(after)) concerned.insert(uid);
    for (int64_t uid : concerned) {
        // Offline users get nothing here.
        if (!online.count(uid)) continue;
        // concerned only holds ids from one of the two views, so the final branch runs exactly
        // when the user is in both, and both pointers are then non-null.
        const bool was = before && before->member(uid), is = after && after->member(uid);
        if (is && !was) {
            sendToUser(s, uid, guildPacket(s, *after, uid));
        } else if (was && !is) {
            Pkt p("remove");
            p.records.push_back(removeGuildRecord(before->g.id));
            sendToUser(s, uid, p);
        } else {
            sendDiff(s, *before, *after, uid, online);
        }
    }
    // The message side is told only after every member has been sent the change.
    messagesAfterGuildChange(s, before, after);
}

void publishGuildAfter(Server& s, const GuildView& before) {
    auto after = loadGuild(s.accounts.db, before.g.id);
    // after is null when the server no longer loads, and every member then gets a "remove".
    publishGuildChange(s, &before, after ? &*after : nullptr);
}

void noteConnectionChange(Server& s, int64_t uid) {
    // uid 0 is ignored. Duplicates may queue, and flushPresence removes them.
    if (uid != 0) s.community.presenceDirty.push_back(uid);
}

void flushPresence(Server& s) {
    std::vector<int64_t> dirty;
    // Swapping empties the queue first, so entries added while sending wait for the next flush.
    dirty.swap(s.community.presenceDirty);
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (int64_t uid : dirty) {
        auto u = userById(s.accounts.db, uid);
        if (!u) continue;
        Pkt p("sync");
        // Only the public record with the online flag goes out, and only to the audience; the
        // user's own connections are not sent it.
        p.records.push_back(userRecord(*u, isOnline(s, uid)));
        sendToUsers(s, audienceOf(s.accounts.db, uid), p);
    }
}
