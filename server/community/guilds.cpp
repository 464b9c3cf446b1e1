// Creating, editing, leaving, deleting and handing over a server.
#include <algorithm>
#include <iterator>

#include "server/community/fanout.h"
#include "server/community/guild_store.h"
#include "server/community/handlers.h"
#include "server/community/perms.h"
#include "server/community/request.h"
#include "server/files/files.h"
#include "net/perm_bits.h"

namespace {

constexpr size_t kMaxGuildName = 100;
constexpr size_t kMaxGuildDesc = 300;
constexpr size_t kMaxWelcomeText = 256;
// The limit in this message must be kept in step with kMaxGuildName.
constexpr const char* kBadName = "Give the server a name of 1 to 100 characters.";

// Only the first record is inspected. This tells a missing field apart from a field that is
// present but empty.
bool hasKey(const Pkt& p, const char* key) { return !p.records.empty() && p.records[0].count(key) > 0; }

// 0, or a text channel of the server.
bool welcomeChannelOk(const GuildView& v, int64_t cid) {
    // A channel id of 0 means no channel has been chosen.
    if (cid == 0) return true;
    const ChannelRow* ch = v.channel(cid);
    // The channel must be in this server's view and must be a text channel; a voice channel id
    // fails.
    return ch && ch->type == "text";
}

}  // namespace

void onGuildCreate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    auto name = textField(p, "name", kMaxGuildName, false, true);
    if (!name || name->empty()) return sendError(s, c, p.type, kBadName);
    // The cap is checked before anything is written.
    if (guildCount(db, me->id) >= kMaxGuildsPerUser)
        return sendError(s, c, p.type, "You're in too many servers. Leave one first.");
    const int64_t gid = createGuild(db, me->id, *name, nowSeconds());
    // The new server is loaded back so the fanout has its full state; a gid of 0 skips the load
    // and ends in kServerFailed.
    auto v = gid ? loadGuild(db, gid) : std::nullopt;
    if (!v) return sendError(s, c, p.type, kServerFailed);
    // A null "before" marks a new server, so the owner's connections receive a full "guild"
    // packet.
    publishGuildChange(s, nullptr, &*v);
    sendOk(s, c, p.type, "Server created.", {{"gid", std::to_string(gid)}});
}

// An absent "icon" leaves the icon as it is; a present, empty one removes it; a new one must
// be the sender's own finished icon upload, and the icon it replaces is deleted.
void onGuildUpdate(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageServer)) return;
    auto name = textField(p, "name", kMaxGuildName, false, true);
    if (!name || name->empty()) return sendError(s, c, p.type, kBadName);
    auto desc = textField(p, "desc", kMaxGuildDesc, true, true);
    if (!desc) return sendError(s, c, p.type, "The description can be up to 300 characters.");
    // The icon starts as the current one, so leaving out "icon" keeps it unchanged.
    std::string icon = v->g.icon;
    if (hasKey(p, "icon")) {
        icon = p.get("icon");
        if (!pictureAllowed(s.accounts.db, me->id, kFileIcon, icon, v->g.icon))
            return sendError(s, c, p.type, "That icon isn't a file on this server.");
    }
    Stmt q(s.accounts.db, "UPDATE guilds SET name = ?1, descr = ?2, icon = ?3 WHERE id = ?4");
    q.bind(1, *name).bind(2, *desc).bind(3, icon).bind(4, v->g.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    // The icon change is applied only after the row update has succeeded.
    pictureChanged(s, v->g.icon, icon);
    // The server loaded before the update is the base that the changes are worked out from.
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "Server settings saved.");
}

// Auto roles hand out roles, so changing them needs what handing out those roles needs.
void onGuildWelcome(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v || !requirePerm(s, c, p, *v, me->id, PermManageServer)) return;
    auto ar = idListField(p, "ar");
    auto jon = flagField(p, "jon"), lon = flagField(p, "lon");
    auto jcid = idOrZeroField(p, "jcid"), lcid = idOrZeroField(p, "lcid");
    auto jmsg = textField(p, "jmsg", kMaxWelcomeText, false, false);
    auto lmsg = textField(p, "lmsg", kMaxWelcomeText, false, false);
    // Every field is parsed before any is checked, so a single error reports the first problem in
    // this order.
    if (!ar || !jon || !lon) return sendError(s, c, p.type, "Those welcome settings aren't valid.");
    if (!jcid || !lcid || !welcomeChannelOk(*v, *jcid) || !welcomeChannelOk(*v, *lcid))
        return sendError(s, c, p.type, "Choose a text channel of this server.");
    // Turning on a message requires a channel for it. For example, jon = 1 with jcid = 0 is
    // refused, while jon = 0 with jcid = 0 is accepted.
    if ((*jon && *jcid == 0) || (*lon && *lcid == 0))
        return sendError(s, c, p.type, "Choose a channel for the messages you turned on.");
    if (!jmsg || !lmsg) return sendError(s, c, p.type, "Welcome messages can be up to 256 characters.");
    const auto before = splitIds(v->g.autoRoles);
    std::vector<int64_t> changed;
    // Both ranges must be sorted. With before {3, 5} and ar {5, 7}, changed is {3, 7}: the roles
    // being added or removed.
    std::set_symmetric_difference(before.begin(), before.end(), ar->begin(), ar->end(), std::back_inserter(changed));
    for (int64_t rid : changed) {
        const RoleRow* r = v->role(rid);
        // A removed id that is no longer a role of the server is let through. An added id that is
        // unknown, or that is the default role, gets kNoRole.
        const bool gone = r == nullptr && std::binary_search(before.begin(), before.end(), rid);
        if (gone) continue;  // a role deleted meanwhile may drop out
        if (!r || r->isDefault) return sendError(s, c, p.type, kNoRole);
        // Every role being added or removed must be one the sender could hand out directly.
        if (!hasPerm(*v, me->id, PermManageRoles) || !outranksRole(*v, me->id, *r))
            return sendError(s, c, p.type, "You can only give roles below your highest role.");
    }
    // Ids that no longer match a role are dropped, so deleted roles vanish from the stored list.
    std::vector<int64_t> kept;
    for (int64_t rid : *ar)
        if (v->role(rid)) kept.push_back(rid);
    Stmt q(s.accounts.db, "UPDATE guilds SET auto_roles = ?1, join_on = ?2, join_cid = ?3, join_msg = ?4, "
                          "leave_on = ?5, leave_cid = ?6, leave_msg = ?7 WHERE id = ?8");
    q.bind(1, joinIds(kept)).bind(2, int64_t(*jon)).bind(3, *jcid).bind(4, *jmsg);
    q.bind(5, int64_t(*lon)).bind(6, *lcid).bind(7, *lmsg).bind(8, v->g.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "Welcome settings saved.");
}

void onGuildLeave(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v) return;
    // An owner would otherwise leave the server without an owning member.
    if (v->g.owner == me->id)
        return sendError(s, c, p.type, "You own this server. Transfer ownership or delete the server instead.");
    if (!removeMember(s.accounts.db, v->g.id, me->id)) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "");
}

void onGuildDelete(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v) return;
    if (v->g.owner != me->id) return sendError(s, c, p.type, "Only the owner can delete the server.");
    Stmt q(s.accounts.db, "DELETE FROM guilds WHERE id = ?1");
    q.bind(1, v->g.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    // A null "after" makes every member who is still connected receive a "remove" for the server.
    publishGuildChange(s, &*v, nullptr);
    sendOk(s, c, p.type, "");
}

void onTransfer(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto v = memberGuild(s, c, p, me->id, idField(p, "gid"));
    if (!v) return;
    if (v->g.owner != me->id) return sendError(s, c, p.type, "Only the owner can transfer the server.");
    auto target = idField(p, "uid");
    // The new owner must already be a member and must not be the sender.
    if (!target || !v->member(*target)) return sendError(s, c, p.type, "That user isn't a member of this server.");
    if (*target == me->id) return sendError(s, c, p.type, "You already own this server.");
    Stmt q(s.accounts.db, "UPDATE guilds SET owner = ?1 WHERE id = ?2");
    q.bind(1, *target).bind(2, v->g.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishGuildAfter(s, *v);
    sendOk(s, c, p.type, "Ownership transferred.");
}
