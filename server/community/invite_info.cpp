// What an invite card shows: the server behind a code, how many of its members are online
// (invisible ones count as offline), how many it has, and whether the asker is already in.
// Any signed-in user may ask, so the asks of one account are limited against guessing codes.
// A code that is unknown or expired gets only {code, bad = "1"}.
#include <unordered_set>

#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/request.h"

namespace {

// 4 to 32 ASCII letters and digits, as the client recognises them.
bool codeShaped(const std::string& code) {
    if (code.size() < 4 || code.size() > 32) return false;
    for (char ch : code)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    return true;
}

struct InvitedGuild {
    int64_t gid = 0;
    std::string name, icon;
    int64_t badge = 0;
};

std::optional<InvitedGuild> liveInvite(Db& db, const std::string& code) {
    if (!codeShaped(code)) return std::nullopt;
    Stmt q(db, "SELECT g.id, g.name, g.icon, g.badge FROM invites i JOIN guilds g ON g.id = i.gid "
               "WHERE i.code = ?1 AND i.expires > ?2");
    q.bind(1, code).bind(2, nowSeconds());
    if (!q.row()) return std::nullopt;
    return InvitedGuild{q.i64(0), q.text(1), q.text(2), q.i64(3)};
}

}  // namespace

void onInviteInfo(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    if (!rateOk(s.accounts.limits.inviteByAccount, "uid:" + std::to_string(me->id)))
        return sendError(s, c, p.type, "Too many invite look-ups. Wait a minute and try again.");
    Db& db = s.accounts.db;
    const std::string code = trimmed(p.get("code"));
    Pkt out("invite_info");
    out.set("code", code);
    auto g = liveInvite(db, code);
    if (!g) {
        out.set("bad", "1");
        return sendPkt(s, c, out);
    }

    const auto online = onlineUsers(s);
    int64_t members = 0, shown = 0;
    bool joined = false;
    Stmt q(db, "SELECT m.uid, u.status FROM members m JOIN users u ON u.id = m.uid WHERE m.gid = ?1");
    q.bind(1, g->gid);
    while (q.row()) {
        const int64_t uid = q.i64(0);
        ++members;
        if (uid == me->id) joined = true;
        if (online.count(uid) && q.text(1) != "invisible") ++shown;
    }
    out.set("bad", "0").set("name", g->name).set("online", shown).set("members", members);
    out.set("joined", joined ? "1" : "0").set("gid", g->gid).set("icon", g->icon).set("badge", g->badge);
    sendPkt(s, c, out);
}
