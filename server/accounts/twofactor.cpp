// Turning two-factor sign-in on (authenticator secret, confirmation code, recovery codes)
// and off.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/validate.h"
#include "server/log.h"
#include "server/secrets.h"
#include "server/accounts/totp.h"

namespace {

// The same "uid:" key form that reset.cpp uses for mailByAccount; here it keys the failByAccount
// limiter.
std::string accountKey(int64_t uid) { return "uid:" + std::to_string(uid); }

}  // namespace

// 20 random bytes become a 32-character base32 secret that is saved only as pending. Two-factor
// stays off until onTotpEnable confirms a code, and calling this again replaces the pending
// secret.
void onTotpBegin(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    if (user->twoFactor()) return sendError(s, c, p.type, "Two-factor authentication is already on.");
    const std::string secret = base32Encode(randomBytes(20));
    if (!setTotpPending(s.accounts.db, user->id, secret))
        return sendError(s, c, p.type, "Two-factor set-up failed on the server. Please retry later.");
    Pkt out("totp_setup");
    out.set("secret", secret).set("uri", totpUri("Parlenza", user->name, secret));
    sendPkt(s, c, out);
}

void onTotpEnable(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    Accounts& a = s.accounts;
    if (user->twoFactor()) return sendError(s, c, p.type, "Two-factor authentication is already on.");
    // An empty pending secret decodes to an empty key, not to nothing, so emptiness is checked
    // separately too.
    auto key = base32Decode(user->totpPending);
    if (user->totpPending.empty() || !key) return sendError(s, c, p.type, "Start the two-factor set-up first.");
    // Only the wrong-code branch calls rateOk on failByAccount; a correct code goes through just
    // this rateAllows check.
    if (!rateAllows(a.limits.failByAccount, accountKey(user->id), monotonicSeconds()))
        return sendError(s, c, p.type, "Too many wrong codes. Wait a few minutes.");
    // The stored totpStep is passed as lastUsed, so a step accepted before is refused here.
    auto step = totpCheck(*key, trimmed(p.get("code")), nowSeconds(), user->totpStep);
    if (!step) {
        rateOk(a.limits.failByAccount, accountKey(user->id));
        return sendError(s, c, p.type, "That code isn't valid. Check that your device's clock is right and enter the current code.");
    }
    // Saving the secret and creating recovery codes share one transaction. A failed setTotpSecret
    // leaves codes empty, which takes the same error path as a failed commit.
    Transaction t(a.db);
    std::vector<std::string> codes;
    // The matched step is stored with the secret, so a later totpCheck against this account's
    // stored step refuses the same code.
    if (setTotpSecret(a.db, user->id, user->totpPending, *step)) codes = newRecoveryCodes(a.db, user->id);
    if (codes.empty() || !t.commit())
        return sendError(s, c, p.type, "Two-factor set-up failed on the server. Please retry later.");
    logLine("account %lld: two-factor on", (long long)user->id);
    Pkt out("totp_on");
    // Each recovery code goes out as its own record, in the order newRecoveryCodes returned them.
    for (const std::string& code : codes) out.records.push_back({{"code", code}});
    sendPkt(s, c, out);
}

void onTotpDisable(Server& s, Conn& c, const Pkt& p) {
    auto user = signedInUser(s, c, p);
    if (!user) return;
    Accounts& a = s.accounts;
    if (!user->twoFactor()) return sendError(s, c, p.type, "Two-factor authentication is already off.");
    const std::string code = trimmed(p.get("code"));
    // The password is checked before the code, so a request missing both reports the password.
    if (p.get("password").empty()) return sendError(s, c, p.type, "Enter your current password.");
    if (code.empty()) return sendError(s, c, p.type, "Enter a code from your authenticator app or a recovery code.");
    if (!rateAllows(a.limits.failByAccount, accountKey(user->id), monotonicSeconds()))
        return sendError(s, c, p.type, "Too many failed attempts. Wait a few minutes.");
    const int64_t uid = user->id;
    // The code is captured by value because the callback runs after this handler has returned.
    verifyPasswordAsync(s, c, p.type, p.get("password"), user->pwHash,
                        [&s, uid, code](Conn* conn, bool ok, const std::string&) {
        // A closed connection leaves two-factor as it was.
        if (!conn) return;
        // The account is read again because it may have changed while the password was being
        // checked. If two-factor is already off, why stays null and the clearing below just runs
        // again.
        auto u = userById(s.accounts.db, uid);
        if (!u) return;
        const char* why = !ok ? "Your current password is wrong."
                          : !u->twoFactor() ? nullptr
                          : !secondFactorOk(s, *u, code) ? "That two-factor code isn't valid." : nullptr;
        if (why) {
            // A wrong password and a wrong code each count as one failure against the account.
            rateOk(s.accounts.limits.failByAccount, accountKey(uid));
            return sendError(s, *conn, "totp_disable", why);
        }
        // The last accepted step stays, so no old code works if two-factor is turned on again.
        u = userById(s.accounts.db, uid);
        setTotpSecret(s.accounts.db, uid, "", u ? u->totpStep : 0);
        deleteRecoveryCodes(s.accounts.db, uid);
        logLine("account %lld: two-factor off", (long long)uid);
        sendPkt(s, *conn, Pkt("totp_off"));
    });
}
