// Signing in with a username or e-mail and password, and the two-factor step after it.
// Texts of "login2fa" errors matter to the client: one containing "again" sends the user
// back to the sign-in form, so only an ended sign-in may say it.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/mails.h"
#include "server/accounts/tokens.h"
#include "server/accounts/validate.h"

namespace {

std::string accountKey(int64_t uid) { return "uid:" + std::to_string(uid); }

// The password was right: confirm the e-mail first, then the second factor, then sign in.
void afterPassword(Server& s, Conn& c, const User& u) {
    Db& db = s.accounts.db;
    const int64_t expires = nowSeconds() + s.opt.acct.ticketLifetime;
    if (!u.verified) {
        // A fresh code unless mails to this account are being limited; the last one may still work.
        if (rateOk(s.accounts.limits.mailByAccount, accountKey(u.id))) mailVerifyCode(s, u.id, u.name, u.email);
        Pkt out("need_verify");
        out.set("ticket", createTicket(db, u.id, "verify", expires)).set("email", u.email);
        sendPkt(s, c, out);
    } else if (u.twoFactor()) {
        Pkt out("need_2fa");
        out.set("ticket", createTicket(db, u.id, "2fa", expires));
        sendPkt(s, c, out);
    } else {
        signIn(s, c, u, "login");
    }
}

}  // namespace

void onLogin(Server& s, Conn& c, const Pkt& p) {
    Accounts& a = s.accounts;
    if (!rateOk(a.limits.signinByAddr, addressOf(c)))
        return sendError(s, c, p.type, "Too many sign-in attempts. Wait a few minutes.");
    if (!checkRobot(s, c, p)) return;
    const std::string id = trimmed(p.get("id"));
    const std::string& password = p.get("password");
    if (id.empty() || password.empty())
        return sendError(s, c, p.type, "Enter your username or email and your password.");

    auto user = id.size() <= 254 ? userByLogin(a.db, id) : std::nullopt;
    const std::string key = user ? accountKey(user->id) : "login:" + asciiLower(id.substr(0, 254));
    if (!rateAllows(a.limits.failByAccount, key, monotonicSeconds()))
        return sendError(s, c, p.type, "Too many failed sign-ins for this account. Wait a few minutes.");
    // Unknown accounts cost the same verification, so the answer time tells nothing.
    const std::string& encoded = user && password.size() <= kMaxPasswordBytes ? user->pwHash : a.dummyHash;
    const int64_t uid = user && password.size() <= kMaxPasswordBytes ? user->id : 0;
    verifyPasswordAsync(s, c, p.type, password.substr(0, kMaxPasswordBytes), encoded,
                        [&s, uid, key](Conn* conn, bool ok, const std::string&) {
                            if (!conn) return;
                            auto u = uid ? userById(s.accounts.db, uid) : std::nullopt;
                            if (!ok || !u) {
                                rateOk(s.accounts.limits.failByAccount, key);
                                return sendError(s, *conn, "login", "Wrong username, email or password.");
                            }
                            afterPassword(s, *conn, *u);
                        });
}

void onLogin2fa(Server& s, Conn& c, const Pkt& p) {
    Accounts& a = s.accounts;
    if (!rateOk(a.limits.signinByAddr, addressOf(c)))
        return sendError(s, c, p.type, "Too many attempts. Wait a few minutes.");
    auto ticket = findTicket(a.db, p.get("ticket"), "2fa", nowSeconds());
    auto user = ticket ? userById(a.db, ticket->uid) : std::nullopt;
    if (!user || !user->twoFactor()) return sendError(s, c, p.type, "This sign-in expired. Sign in again.");
    const std::string code = trimmed(p.get("code"));
    if (code.empty()) return sendError(s, c, p.type, "Enter the code from your authenticator app.");
    if (!rateAllows(a.limits.failByAccount, accountKey(user->id), monotonicSeconds()))
        return sendError(s, c, p.type, "Too many wrong codes for this account. Wait a few minutes.");

    if (secondFactorOk(s, *user, code)) {
        deleteTicket(a.db, *ticket);
        signIn(s, c, *user, p.type);
        return;
    }
    rateOk(a.limits.failByAccount, accountKey(user->id));
    if (countTicketAttempt(a.db, *ticket) >= kMaxCodeAttempts) {
        deleteTicket(a.db, *ticket);
        return sendError(s, c, p.type, "Too many wrong codes. Sign in again.");
    }
    sendError(s, c, p.type, "That code isn't valid. Check your authenticator app or use a recovery code.");
}
