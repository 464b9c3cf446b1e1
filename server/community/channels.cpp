// Creating, editing and deleting channels and categories.
#include <algorithm>

#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/request.h"
#include "net/perm_bits.h"

namespace {

// The 100 here matches the limit named in the error texts below.
constexpr size_t kMaxChannelName = 100;
constexpr size_t kMaxTopic = 1024;
// The slowmode ceiling in seconds, which is six hours.
constexpr int64_t kMaxSlow = 21600;

// Text channel names are lower case with "-" for spaces; others are kept as typed (trimmed).
std::optional<std::string> channelName(const Pkt& p, const std::string& type) {
    // A name that is missing, over the limit or empty gives nullopt.
    auto name = textField(p, "name", kMaxChannelName, false, true);
    if (!name || name->empty()) return std::nullopt;
    if (type == "text") {
        std::string out;
        for (char ch : *name) {
            // Each run of spaces or tabs becomes a single "-", and blanks before any other
            // character add nothing. For example, "My  Cool Chat" becomes "my-cool-chat".
            if (ch == ' ' || ch == '\t') {
                if (!out.empty() && out.back() != '-') out += '-';
            } else {
                // Only ASCII A–Z are lowered; every other byte is kept as it is.
                out += (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
            }
        }
        return out;
    }
    return name;
}

// 0, or a category of the server (and never for a category itself).
bool parentOk(const GuildView& v, int64_t parent, const std::string& type, int64_t self) {
    // 0 means top level, which any type may use, a category included.
    if (parent == 0) return true;
    const ChannelRow* cat = v.channel(parent);
    // Categories never nest, and a channel can't be its own parent. self is 0 on create, so that
    // check only matters on update.
    return type != "category" && parent != self && cat && cat->type == "category";
}

}  // namespace

void onChannelCreate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageChannels)) return;
    const std::string& type = p.get("type");
    if (type != "text" && type != "voice" && type != "category")
        return sendError(s, c, p.type, "Choose a text channel, a voice channel or a category.");
    auto name = channelName(p, type);
    if (!name) return sendError(s, c, p.type, "Give it a name of 1 to 100 characters.");
    auto parent = idOrZeroField(p, "parent");
    if (!parent || !parentOk(*v, *parent, type, 0)) return sendError(s, c, p.type, "That category doesn't exist.");
    // The count comes from the view loaded for this request.
    if (int64_t(v->channels.size()) >= kMaxChannelsPerGuild)
        return sendError(s, c, p.type, "This server has too many channels.");
    // insertChannel gives 0 on failure.
    const int64_t cid = insertChannel(s.accounts.db, v->g.id, *name, type, *parent);
    if (!cid) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "", {{"type", type}, {"cid", std::to_string(cid)}});
}

void onChannelUpdate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = managedChannel(s, c, p, me->id);
    if (!t) return;
    const GuildView& v = t->v;
    auto name = channelName(p, t->ch.type);
    if (!name) return sendError(s, c, p.type, "Give it a name of 1 to 100 characters.");
    auto topic = textField(p, "topic", kMaxTopic, true, true);
    if (!topic) return sendError(s, c, p.type, "The topic can be up to 1024 characters.");
    // An empty "slow" means off (0). Any other value must parse within 0..kMaxSlow.
    auto slow = p.get("slow").empty() ? std::optional<int64_t>(0) : intField(p, "slow", 0, kMaxSlow);
    if (!slow) return sendError(s, c, p.type, "Slowmode is 0 to 21600 seconds.");
    auto priv = flagField(p, "priv"), ro = flagField(p, "ro");
    auto roles = idListField(p, "roles");
    auto parent = idOrZeroField(p, "parent");
    if (!priv || !ro || !roles) return sendError(s, c, p.type, "Those channel settings aren't valid.");
    // Every listed role must belong to this server, or nothing is saved.
    for (int64_t rid : *roles)
        if (!v.role(rid)) return sendError(s, c, p.type, kNoRole);
    if (!parent || !parentOk(v, *parent, t->ch.type, t->ch.id))
        return sendError(s, c, p.type, "That category doesn't exist.");

    Db& db = s.accounts.db;
    Transaction tx(db);
    // SET expressions see the row's old values. If the parent is unchanged, pos stays as it is.
    // Otherwise the channel goes to the end of its new group: with positions 0, 1 and 2 there, it
    // gets 3, and in an empty group it gets 0.
    Stmt q(db, "UPDATE channels SET name = ?1, topic = ?2, slow = ?3, priv = ?4, ro = ?5, parent = ?6, "
               "pos = CASE WHEN parent = ?6 THEN pos ELSE "
               "(SELECT COALESCE(MAX(pos) + 1, 0) FROM channels WHERE gid = ?8 AND parent = ?6) END WHERE id = ?7");
    q.bind(1, *name).bind(2, *topic).bind(3, *slow).bind(4, int64_t(*priv)).bind(5, int64_t(*ro));
    q.bind(6, *parent).bind(7, t->ch.id).bind(8, v.g.id);
    // The role list is replaced as a whole, deleting every row and then inserting the new ones,
    // all inside the transaction.
    Stmt clear(db, "DELETE FROM channel_roles WHERE cid = ?1");
    clear.bind(1, t->ch.id);
    // Once ok is false, the remaining inserts are skipped by the short-circuit.
    bool ok = q.run() && clear.run();
    for (int64_t rid : *roles) {
        Stmt add(db, "INSERT INTO channel_roles (cid, rid) VALUES (?1, ?2)");
        add.bind(1, t->ch.id).bind(2, rid);
        ok = ok && add.run();
    }
    // Nothing is published unless every statement and the commit succeeded.
    if (!ok || !tx.commit()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, v);
    sendOk(s, c, p.type, "Channel saved.");
}

// A deleted category's channels move to the top level; welcome settings pointing at a
// deleted channel are cleared.
void onChannelDelete(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = managedChannel(s, c, p, me->id);
    if (!t) return;
    Db& db = s.accounts.db;
    const int64_t cid = t->ch.id, gid = t->v.g.id;
    Transaction tx(db);
    // The children of a deleted category keep their relative order after the existing top-level
    // channels. If the top level holds positions 0 to 4, children at 0 and 1 become 5 and 6. For a
    // channel that isn't a category, no rows match.
    Stmt children(db, "UPDATE channels SET parent = 0, pos = pos + "
                      "(SELECT COALESCE(MAX(pos) + 1, 0) FROM channels WHERE gid = ?2 AND parent = 0) "
                      "WHERE gid = ?2 AND parent = ?1");
    children.bind(1, cid).bind(2, gid);
    // The CASE tests read the old join_cid and leave_cid, so each *_on flag is cleared exactly
    // when its channel is the one being deleted.
    Stmt welcome(db, "UPDATE guilds SET join_cid = CASE WHEN join_cid = ?1 THEN 0 ELSE join_cid END, "
                     "join_on = CASE WHEN join_cid = ?1 THEN 0 ELSE join_on END, "
                     "leave_cid = CASE WHEN leave_cid = ?1 THEN 0 ELSE leave_cid END, "
                     "leave_on = CASE WHEN leave_cid = ?1 THEN 0 ELSE leave_on END WHERE id = ?2");
    welcome.bind(1, cid).bind(2, gid);
    Stmt del(db, "DELETE FROM channels WHERE id = ?1");
    del.bind(1, cid);
    // The children move and the welcome settings are cleared before the row goes, all in one
    // transaction.
    if (!children.run() || !welcome.run() || !del.run() || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, t->v);
    sendOk(s, c, p.type, "");
}
