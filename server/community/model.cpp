/*
 * Loads a stored server into a GuildView with one query per table: the guild row, its roles and
 * channels, each channel's admitted roles, the members and each member's roles. Roles and channels
 * come ordered by id because role() and channel() find rows by binary search, and the per-channel
 * and per-member role lists come out ascending for later binary searches and set operations.
 * Members go into a map keyed by user id. Small helpers look up membership, the server of a
 * channel or role, and read marks, and convert id lists to and from comma text.
 */
#include "server/community/model.h"

#include <algorithm>

#include "net/pkt.h"

namespace {

template <typename T>
const T* byId(const std::vector<T>& v, int64_t id) {
    // Requires v ascending by id. Example: ids {2,5,9} and id 6 make lower_bound stop at 9, whose
    // id differs, so the result is null.
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const T& x, int64_t k) { return x.id < k; });
    return it != v.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

const RoleRow* GuildView::role(int64_t rid) const { return byId(roles, rid); }
const ChannelRow* GuildView::channel(int64_t cid) const { return byId(channels, cid); }

const MemberRow* GuildView::member(int64_t uid) const {
    auto it = members.find(uid);
    return it == members.end() ? nullptr : &it->second;
}

// A linear scan; since roles are ascending by id, the first flagged role has the lowest id.
const RoleRow* GuildView::defaultRole() const {
    for (const RoleRow& r : roles)
        if (r.isDefault) return &r;
    return nullptr;
}

std::optional<GuildView> loadGuild(Db& db, int64_t gid) {
    GuildView v;
    {
        Stmt q(db, "SELECT id, name, owner, descr, icon, badge, official, auto_roles, join_on, join_cid, join_msg, "
                   "leave_on, leave_cid, leave_msg, created FROM guilds WHERE id = ?1");
        q.bind(1, gid);
        // An unknown gid returns before any other table is read.
        if (!q.row()) return std::nullopt;
        GuildRow& g = v.g;
        g.id = q.i64(0);
        g.name = q.text(1);
        g.owner = q.i64(2);
        g.desc = q.text(3);
        g.icon = q.text(4);
        g.badge = q.i64(5);
        g.official = q.i64(6) != 0;
        g.autoRoles = q.text(7);
        g.joinOn = q.i64(8) != 0;
        g.joinCid = q.i64(9);
        g.joinMsg = q.text(10);
        g.leaveOn = q.i64(11) != 0;
        g.leaveCid = q.i64(12);
        g.leaveMsg = q.text(13);
        g.created = q.i64(14);
    }
    {
        // The id order is what byId relies on for role().
        Stmt q(db, "SELECT id, name, color, perms, pos, hoist, is_default, icon FROM roles WHERE gid = ?1 ORDER BY id");
        q.bind(1, gid);
        while (q.row()) {
            RoleRow r;
            r.id = q.i64(0);
            r.gid = gid;
            r.name = q.text(1);
            r.color = q.i64(2);
            r.perms = q.i64(3);
            r.pos = q.i64(4);
            r.hoist = q.i64(5) != 0;
            r.isDefault = q.i64(6) != 0;
            r.icon = q.i64(7);
            v.roles.push_back(std::move(r));
        }
    }
    {
        Stmt q(db, "SELECT id, name, type, topic, slow, parent, pos, priv, ro, last_mid FROM channels "
                   "WHERE gid = ?1 ORDER BY id");
        q.bind(1, gid);
        while (q.row()) {
            ChannelRow c;
            c.id = q.i64(0);
            c.gid = gid;
            c.name = q.text(1);
            c.type = q.text(2);
            c.topic = q.text(3);
            c.slow = q.i64(4);
            c.parent = q.i64(5);
            c.pos = q.i64(6);
            c.priv = q.i64(7) != 0;
            c.ro = q.i64(8) != 0;
            c.last = q.i64(9);
            v.channels.push_back(std::move(c));
        }
    }
    {
        // Ordering by rid keeps each channel's role list ascending, as the binary_search in
        // channelPerms needs. The const_cast is sound because the pointer refers into the local,
        // non-const v.channels.
        Stmt q(db, "SELECT cr.cid, cr.rid FROM channel_roles cr JOIN channels c ON c.id = cr.cid "
                   "WHERE c.gid = ?1 ORDER BY cr.cid, cr.rid");
        q.bind(1, gid);
        // Rows for channels missing from the view are ignored.
        while (q.row())
            if (auto* c = const_cast<ChannelRow*>(v.channel(q.i64(0)))) c->roles.push_back(q.i64(1));
    }
    {
        Stmt q(db, "SELECT uid, joined FROM members WHERE gid = ?1");
        q.bind(1, gid);
        while (q.row()) v.members[q.i64(0)] = MemberRow{q.i64(0), q.i64(1), {}};
    }
    {
        // Ordering by uid and rid keeps each member's roles ascending. Rows whose uid has no
        // members row are dropped.
        Stmt q(db, "SELECT uid, rid FROM member_roles WHERE gid = ?1 ORDER BY uid, rid");
        q.bind(1, gid);
        while (q.row()) {
            auto it = v.members.find(q.i64(0));
            if (it != v.members.end()) it->second.roles.push_back(q.i64(1));
        }
    }
    return v;
}

std::vector<int64_t> guildsOf(Db& db, int64_t uid) {
    std::vector<int64_t> out;
    Stmt q(db, "SELECT gid FROM members WHERE uid = ?1 ORDER BY gid");
    q.bind(1, uid);
    while (q.row()) out.push_back(q.i64(0));
    return out;
}

int64_t guildOfChannel(Db& db, int64_t cid) {
    Stmt q(db, "SELECT gid FROM channels WHERE id = ?1 AND gid IS NOT NULL");
    q.bind(1, cid);
    // Returns 0 both when no channel has that id and when its gid is null.
    return q.row() ? q.i64(0) : 0;
}

int64_t guildOfRole(Db& db, int64_t rid) {
    Stmt q(db, "SELECT gid FROM roles WHERE id = ?1");
    q.bind(1, rid);
    return q.row() ? q.i64(0) : 0;
}

std::string joinIds(const std::vector<int64_t>& ids) {
    std::string out;
    for (int64_t id : ids) {
        // The separator goes only between ids, so {4,9} gives "4,9" and an empty list gives "".
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

std::vector<int64_t> splitIds(const std::string& text) {
    std::vector<int64_t> out;
    size_t start = 0;
    // Using <= reads the piece after a trailing comma, and reads the whole text when there is no
    // comma.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const int64_t id = toInt(std::string_view(text).substr(start, end - start));
        if (id != 0) out.push_back(id);
        // After the last piece, end is text.size(), so start becomes size+1 and the loop stops.
        start = end + 1;
    }
    // Example: "7,3,7" yields {3,7}.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::map<int64_t, int64_t> readMarks(Db& db, int64_t uid) {
    std::map<int64_t, int64_t> out;
    Stmt q(db, "SELECT cid, mid FROM read_marks WHERE uid = ?1");
    q.bind(1, uid);
    while (q.row()) out[q.i64(0)] = q.i64(1);
    return out;
}
