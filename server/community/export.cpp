// "export" → "export_data": the account's data as readable text. Secrets (the password
// hash, the authenticator secret, session tokens) are never part of it.
#include <ctime>

#include "server/community/confirm.h"
#include "server/community/dms.h"
#include "server/community/handlers.h"
#include "server/community/model.h"
#include "server/community/relations.h"
#include "server/messages/handlers.h"

namespace {

// Messages get 12 MiB, which leaves the rest of the 16 MiB frame for the account sections above.
constexpr size_t kExportMessageBytes = 12u << 20;

std::string date(int64_t unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The fixed format is 20 characters, so 32 bytes are enough.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::string nameOf(Db& db, int64_t uid) {
    auto u = userById(db, uid);
    // Peers whose account no longer exists are listed under a placeholder name.
    return u ? u->name : "(deleted account)";
}

std::string exportText(Db& db, const User& u) {
    // Every line ends in CRLF.
    std::string t = "Parlenza data export\r\nMade: " + date(std::time(nullptr)) + "\r\n\r\n";
    t += "Account\r\n";
    t += "  User id: " + std::to_string(u.id) + "\r\n";
    t += "  Username: " + u.name + "\r\n";
    t += "  Display name: " + u.display + "\r\n";
    t += "  Email: " + u.email + "\r\n";
    t += "  Phone: " + (u.phone.empty() ? std::string("(none)") : u.phone) + "\r\n";
    t += "  Created: " + date(u.created) + "\r\n";
    t += "  Two-factor authentication: " + std::string(u.twoFactor() ? "on" : "off") + "\r\n";
    t += "  Status: " + u.status + "\r\n";
    t += "  Custom status: " + u.custom + "\r\n";
    t += "  Pronouns: " + u.pronouns + "\r\n";
    t += "  Bio: " + u.bio + "\r\n";
    t += "  Banner: " + std::to_string(u.banner) + "\r\n";
    // Badges are written as the stored numbers.
    t += "  Badges earned: " + std::to_string(u.earned) + ", hidden: " + std::to_string(u.hiddenBadges) + "\r\n";

    t += "\r\nServers\r\n";
    for (int64_t gid : guildsOf(db, u.id)) {
        auto v = loadGuild(db, gid);
        // A server that fails to load is left out of the list.
        if (!v) continue;
        const MemberRow* m = v->member(u.id);
        std::string roles;
        for (int64_t rid : m->roles)
            if (const RoleRow* r = v->role(rid)) roles += (roles.empty() ? "" : ", ") + r->name;
        t += "  " + v->g.name + " (id " + std::to_string(gid) + ")" + (v->g.owner == u.id ? ", owner" : "") +
             ", joined " + date(m->joined) + (roles.empty() ? "" : ", roles: " + roles) + "\r\n";
    }
    t += "\r\nFriends, requests and blocks\r\n";
    for (const auto& [other, state] : relationsOf(db, u.id))
        t += "  " + nameOf(db, other) + " (id " + std::to_string(other) + "): " + state + "\r\n";
    t += "\r\nDirect conversations\r\n";
    for (const DmRow& d : dmsOf(db, u.id))
        t += "  With " + nameOf(db, d.peer) + " (channel " + std::to_string(d.cid) + ")\r\n";
    // The answer is one frame (16 MiB at most): the messages get what stays well inside it.
    t += exportMessages(db, u.id, kExportMessageBytes);
    return t;
}

}  // namespace

void onExport(Server& s, Conn& c, const Pkt& p) {
    // The export is built only after confirmAccount accepted the password and any code, and it
    // goes to the connection the callback names.
    confirmAccount(s, c, p, [&s](Conn& conn, const User& u) {
        Pkt out("export_data");
        out.set("text", exportText(s.accounts.db, u));
        sendPkt(s, conn, out);
    });
}
