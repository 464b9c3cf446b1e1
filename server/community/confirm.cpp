/*
 * Before running a callback, the account confirms a request with its password and, when two-factor
 * is on, a code. The failure limit is checked first. The password hash is then verified
 * asynchronously, and its callback reloads the account, checks that the connection still belongs
 * to it, and either records a failure and answers an error, or passes the fresh account to `then`.
 */
#include "server/community/confirm.h"

#include "server/accounts/validate.h"

namespace {

std::string accountKey(int64_t uid) { return "uid:" + std::to_string(uid); }

}  // namespace

void confirmAccount(Server& s, Conn& c, const Pkt& p, std::function<void(Conn&, const User&)> then) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    const std::string ctx = p.type;
    const std::string code = trimmed(p.get("code"));
    // This only checks the limit. A failure is recorded through rateOk on the same key further
    // down, so successful confirmations never count.
    if (!rateAllows(s.accounts.limits.failByAccount, accountKey(user->id), monotonicSeconds()))
        return sendError(s, c, ctx, "Too many failed attempts. Wait a few minutes.");
    if (p.get("password").empty()) return sendError(s, c, ctx, "Enter your password.");
    if (user->twoFactor() && code.empty()) return sendError(s, c, ctx, "Enter your two-factor code.");
    const int64_t uid = user->id;
    // The password is cut to kMaxPasswordBytes before it is checked against the stored hash.
    verifyPasswordAsync(s, c, ctx, p.get("password").substr(0, kMaxPasswordBytes), user->pwHash,
                        [&s, uid, ctx, code, then = std::move(then)](Conn* conn, bool ok, const std::string&) {
        if (!conn) return;
        auto u = userById(s.accounts.db, uid);
        // Between the request and the result, the account may have been deleted or the connection
        // signed into another account.
        if (!u || conn->auth.uid != uid) return;
        // Two-factor is read from the reloaded account, not from the one at request time.
        const char* why = !ok ? "Your password is wrong."
                          : u->twoFactor() && !secondFactorOk(s, *u, code) ? "That two-factor code isn't valid."
                                                                           : nullptr;
        if (why) {
            rateOk(s.accounts.limits.failByAccount, accountKey(uid));
            return sendError(s, *conn, ctx, why);
        }
        then(*conn, *u);
    });
}
