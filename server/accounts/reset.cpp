// Choosing a new password with a code mailed to the account's address. The answers never
// tell whether an address belongs to an account.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/mails.h"
#include "server/accounts/tokens.h"
#include "server/accounts/validate.h"
#include "server/log.h"

void onPwResetBegin(Server& s, Conn& c, const Pkt& p) {
    Accounts& a = s.accounts;
    const std::string email = trimmed(p.get("email"));
    if (email.find('@') == std::string::npos)
        return sendError(s, c, p.type, "Enter the email address you signed up with.");
    if (!rateOk(a.limits.mailByAddr, addressOf(c)))
        return sendError(s, c, p.type, "Too many emails sent. Wait a while before asking for another code.");
    auto user = validEmail(email) ? userByEmail(a.db, email) : std::nullopt;
    if (user && rateOk(a.limits.mailByAccount, "uid:" + std::to_string(user->id)))
        mailResetCode(s, user->id, user->name, user->email);
    Pkt out("code_sent");
    out.set("ctx", "reset").set("email", email);
    sendPkt(s, c, out);
}

void onPwReset(Server& s, Conn& c, const Pkt& p) {
    Accounts& a = s.accounts;
    if (!rateOk(a.limits.signinByAddr, addressOf(c)))
        return sendError(s, c, p.type, "Too many attempts. Wait a few minutes.");
    const std::string email = trimmed(p.get("email"));
    const std::string& password = p.get("new");
    // The form rates the new password without a username, so the server does the same.
    if (std::string why = passwordProblem(password, "", email); !why.empty()) return sendError(s, c, p.type, why);
    auto user = validEmail(email) ? userByEmail(a.db, email) : std::nullopt;
    // One answer for every failure, so the code step reveals nothing about the address.
    if (!user || checkCode(a.db, user->id, "reset", p.get("code"), nowSeconds()) != CodeResult::Ok)
        return sendError(s, c, p.type, "That code isn't right or has expired.");

    const int64_t uid = user->id;
    hashPasswordAsync(s, c, p.type, password, [&s, uid](Conn* conn, bool ok, const std::string& hash) {
        if (!ok || !setPasswordHash(s.accounts.db, uid, hash)) {
            if (conn) sendError(s, *conn, "pw_reset", "Saving the new password failed. Please retry later.");
            return;
        }
        // Whoever had the old password is signed out everywhere.
        deleteSessionsOf(s.accounts.db, uid);
        deleteTicketsOf(s.accounts.db, uid);
        signOutConnections(s, uid, nullptr);
        logLine("account %lld: password reset, all sessions ended", (long long)uid);
        if (!conn) return;
        Pkt out("ok");
        out.set("ctx", "pw_reset").set("msg", "Your password was changed. Sign in with your new password.");
        sendPkt(s, *conn, out);
    });
}
