// Changing the password or the e-mail address of the signed-in account. Both need the
// current password and, with two-factor on, a code.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/mails.h"
#include "server/accounts/validate.h"
#include "server/log.h"

namespace {

// The key for per-account rate limits. Example: uid 42 gives "uid:42".
std::string accountKey(int64_t uid) { return "uid:" + std::to_string(uid); }

// Common checks before the password is verified; false after an error.
bool mayTry(Server& s, Conn& c, const Pkt& p, const User& u, const std::string& code) {
    // The key is the account, not the connection, so an account past its limit gets no further
    // tries from any address.
    if (!rateAllows(s.accounts.limits.failByAccount, accountKey(u.id), monotonicSeconds())) {
        sendError(s, c, p.type, "Too many failed attempts. Wait a few minutes.");
        return false;
    }
    if (p.get("password").empty()) {
        sendError(s, c, p.type, "Enter your current password.");
        return false;
    }
    // With two-factor on, a missing code is refused here, before the password is verified.
    if (u.twoFactor() && code.empty()) {
        sendError(s, c, p.type, "Enter your two-factor code.");
        return false;
    }
    return true;
}

// After the password check: the account as it is now when the password and the second
// factor were right; nothing after an error.
std::optional<User> confirmed(Server& s, Conn& c, const char* ctx, int64_t uid, bool ok, const std::string& code) {
    // Reloads the user after the asynchronous password check. If the account no longer exists, the
    // handler ends without sending an error.
    auto u = userById(s.accounts.db, uid);
    if (!u) return std::nullopt;
    if (!ok) {
        // A wrong password or a wrong code each count as one failure against the account. The
        // result of rateOk is not used here.
        rateOk(s.accounts.limits.failByAccount, accountKey(uid));
        sendError(s, c, ctx, "Your current password is wrong.");
        return std::nullopt;
    }
    if (u->twoFactor() && !secondFactorOk(s, *u, code)) {
        rateOk(s.accounts.limits.failByAccount, accountKey(uid));
        sendError(s, c, ctx, "That two-factor code isn't valid.");
        return std::nullopt;
    }
    return u;
}

}  // namespace

// Checks the new password against the name and e-mail first, then runs the common checks, then
// verifies the current password asynchronously. Only after confirmed succeeds is the new password
// hashed and stored. The callbacks capture the uid and copies of the code and the new password,
// not the user or the packet, because they run after this handler has returned.
void onChangePassword(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    const std::string code = trimmed(p.get("code"));
    const std::string& next = p.get("new");
    if (std::string why = passwordProblem(next, user->name, user->email); !why.empty())
        return sendError(s, c, p.type, why);
    if (!mayTry(s, c, p, *user, code)) return;
    const int64_t uid = user->id;
    verifyPasswordAsync(s, c, p.type, p.get("password"), user->pwHash,
                        [&s, uid, code, next](Conn* conn, bool ok, const std::string&) {
        if (!conn || !confirmed(s, *conn, "change_password", uid, ok, code)) return;
        hashPasswordAsync(s, *conn, "change_password", next, [&s, uid](Conn* conn, bool ok, const std::string& hash) {
            // Saving happens before the connection is checked. A hash that is already computed is
            // therefore stored and logged even if the client has gone.
            ok = ok && setPasswordHash(s.accounts.db, uid, hash);
            if (ok) logLine("account %lld: password changed", (long long)uid);
            if (!conn) return;
            if (!ok) return sendError(s, *conn, "change_password", "Saving the new password failed. Please retry later.");
            Pkt out("ok");
            out.set("ctx", "change_password").set("msg", "Your password was changed.");
            sendPkt(s, *conn, out);
        });
    });
}

void onChangeEmail(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    // The address is checked for form, for sameness with the current one ignoring ASCII case, and
    // for use by another account, all before the password is tried. Nothing changes here; only a
    // code is mailed to the new address.
    const std::string email = trimmed(p.get("email"));
    const std::string code = trimmed(p.get("code"));
    if (!validEmail(email)) return sendError(s, c, p.type, "Enter a valid email address.");
    if (asciiLower(email) == asciiLower(user->email)) return sendError(s, c, p.type, "That's already your email address.");
    if (userByEmail(s.accounts.db, email)) return sendError(s, c, p.type, "An account with that email already exists.");
    if (!mayTry(s, c, p, *user, code)) return;
    const int64_t uid = user->id;
    verifyPasswordAsync(s, c, p.type, p.get("password"), user->pwHash,
                        [&s, uid, code, email](Conn* conn, bool ok, const std::string&) {
        if (!conn) return;
        auto u = confirmed(s, *conn, "change_email", uid, ok, code);
        if (!u) return;
        // The mail limits are checked only once the password and code are confirmed, and both must
        // allow the mail. Because of the short-circuit, the account's counter is not touched when
        // the address's counter refuses.
        if (!rateOk(s.accounts.limits.mailByAddr, addressOf(*conn)) ||
            !rateOk(s.accounts.limits.mailByAccount, accountKey(uid)))
            return sendError(s, *conn, "change_email", "Too many emails sent. Wait a while before asking for another code.");
        if (!mailEmailChangeCode(s, uid, u->name, email))
            return sendError(s, *conn, "change_email", "The email could not be sent. Please retry later.");
        Pkt out("code_sent");
        out.set("ctx", "change_email").set("email", email);
        sendPkt(s, *conn, out);
    });
}

// Answered under "change_email" on success, as the client expects.
void onChangeEmailConfirm(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    Accounts& a = s.accounts;
    if (!rateAllows(a.limits.failByAccount, accountKey(user->id), monotonicSeconds()))
        return sendError(s, c, p.type, "Too many failed attempts. Wait a few minutes.");
    std::string email;
    switch (checkCode(a.db, user->id, "email", p.get("code"), nowSeconds(), &email)) {
    case CodeResult::Ok: break;
    case CodeResult::Wrong:
        rateOk(a.limits.failByAccount, accountKey(user->id));
        return sendError(s, c, p.type, "That code isn't right. Check the email and try once more.");
    case CodeResult::TooMany: return sendError(s, c, p.type, "Too many wrong codes. Start the change over.");
    case CodeResult::Expired: return sendError(s, c, p.type, "That code has expired. Start the change over.");
    case CodeResult::None: return sendError(s, c, p.type, "No email change is waiting. Start the change first.");
    }
    // A failed save is reported as the address being taken. checkCode has already used up the
    // code, so the change must be started again.
    if (!setEmail(a.db, user->id, email))
        return sendError(s, c, p.type, "An account with that email already exists.");
    logLine("account %lld: email address changed", (long long)user->id);
    Pkt out("ok");
    out.set("ctx", "change_email").set("email", email).set("msg", "Your email address was changed.");
    sendPkt(s, c, out);
}
