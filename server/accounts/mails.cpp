/*
 * Builds the three account-flow mails on one helper, mailCode. It issues a code for the purpose
 * through issueCode, which replaces the earlier code of that purpose, formats the body around the
 * code and hands it to sendMail. The e-mail change also passes the new address so it is stored
 * with the code.
 */
#include "server/accounts/mails.h"

#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/secrets.h"

namespace {

bool mailCode(Server& s, int64_t uid, const char* purpose, const std::string& to, const std::string& subject,
              const std::string& before, const std::string& after, const std::string& stored = {}) {
    const int lifetime = s.opt.acct.codeLifetime;
    std::string code = issueCode(s.accounts.db, uid, purpose, nowSeconds() + lifetime, stored);
    // An empty code means the database step failed, so no mail is written.
    if (code.empty()) return false;
    // Lifetimes of 120 seconds or more are shown in whole minutes, rounded down, shorter ones in
    // seconds: 900 gives "15 minutes", 150 gives "2 minutes", 90 gives "90 seconds".
    const std::string minutes = lifetime >= 120 ? std::to_string(lifetime / 60) + " minutes"
                                                : std::to_string(lifetime) + " seconds";
    std::string body = before + "\n\n    " + code + "\n\nThe code expires in " + minutes + ". " + after + "\n";
    const bool ok = sendMail(s, to, subject, body);
    // The code sits in both the code string and the body, so both are wiped whether or not the
    // mail was written.
    wipe(code);
    wipe(body);
    return ok;
}

}  // namespace

bool mailVerifyCode(Server& s, int64_t uid, const std::string& name, const std::string& email) {
    return mailCode(s, uid, "verify", email, "Your Parlenza verification code",
                    "Hi " + name + ",\n\nWelcome to Parlenza! Enter this code to confirm your email address:",
                    "If you didn't create a Parlenza account, you can ignore this mail.");
}

bool mailResetCode(Server& s, int64_t uid, const std::string& name, const std::string& email) {
    return mailCode(s, uid, "reset", email, "Your Parlenza password reset code",
                    "Hi " + name + ",\n\nEnter this code to choose a new password:",
                    "If you didn't ask for a new password, you can ignore this mail; your password stays as it is.");
}

bool mailEmailChangeCode(Server& s, int64_t uid, const std::string& name, const std::string& newEmail) {
    return mailCode(s, uid, "email", newEmail, "Confirm your new Parlenza email address",
                    "Hi " + name + ",\n\nEnter this code in Parlenza to make this your account's email address:",
                    "If you didn't ask for this change, you can ignore this mail.", newEmail);
}
