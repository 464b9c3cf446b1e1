// Registration and the live username check.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/mails.h"
#include "server/accounts/tokens.h"
#include "server/accounts/validate.h"
#include "server/community/official.h"
#include "server/log.h"

namespace {

// Used both by the early lookups and for insertUser's results, so both paths give the same text.
constexpr const char* kNameTaken = "That username is taken.";
constexpr const char* kEmailTaken = "An account with that email already exists.";

// The first problem with the registration fields, or empty.
std::string fieldProblem(const Pkt& p, const std::string& email, const std::string& name, const std::string& phone) {
    // Checks run in a fixed order and only the first failure is reported; the password check also
    // gets the name and e-mail.
    if (!validEmail(email)) return "Enter a valid email address.";
    if (!validUsername(name)) return "Username: 2-32 characters, letters, numbers, _ and . only.";
    if (!validPhone(phone)) return "Enter the phone number without the country code, digits only.";
    if (std::string why = passwordProblem(p.get("password"), name, email); !why.empty()) return why;
    // Both boxes must be sent as exactly "1"; any other value or a missing field fails.
    if (p.get("age") != "1") return "Please confirm you meet the minimum age.";
    if (p.get("tos") != "1") return "Please accept the Terms of Service and Privacy Policy.";
    return {};
}

// Runs after hashing, when `c` may be null because the connection closed; the account is still
// created and mailed, and only the answers are skipped.
void finishRegister(Server& s, Conn* c, const std::string& name, const std::string& email,
                    const std::string& phone, const std::string& hash) {
    Db& db = s.accounts.db;
    int64_t uid = 0;
    const int64_t now = nowSeconds();
    // A name or address taken since the lookups in onRegister shows up here as NameTaken or
    // EmailTaken.
    switch (insertUser(db, name, email, phone, hash, now, uid)) {
    case NewUserResult::Ok: break;
    case NewUserResult::NameTaken: if (c) sendError(s, *c, "register", kNameTaken); return;
    case NewUserResult::EmailTaken: if (c) sendError(s, *c, "register", kEmailTaken); return;
    case NewUserResult::Failed: if (c) sendError(s, *c, "register", "Registration failed on the server. Please retry later."); return;
    }
    logLine("account %lld registered", (long long)uid);
    joinOfficialGuilds(s, uid);
    // The first mail takes one from the account's mail limit under the same "uid:" key that
    // sign-in uses, so a sign-in right afterwards counts against it.
    rateOk(s.accounts.limits.mailByAccount, "uid:" + std::to_string(uid));
    // The result is ignored: a failed mail does not undo the account, and a later sign-in sends a
    // fresh code when the limit allows.
    mailVerifyCode(s, uid, name, email);
    if (!c) return;
    Pkt out("need_verify");
    // The "verify" ticket expires ticketLifetime seconds after the same `now` used to create the
    // account.
    out.set("ticket", createTicket(db, uid, "verify", now + s.opt.acct.ticketLifetime)).set("email", email);
    sendPkt(s, *c, out);
}

}  // namespace

void onRegister(Server& s, Conn& c, const Pkt& p) {
    // Limited per address before the robot check, so a refused attempt leaves the picture unused.
    if (!rateOk(s.accounts.limits.registerByAddr, addressOf(c))) {
        sendError(s, c, p.type, "Too many new accounts from your address. Please wait a while.");
        return;
    }
    if (!checkRobot(s, c, p)) return;
    const std::string email = trimmed(p.get("email"));
    const std::string name = trimmed(p.get("username"));
    const std::string phone = trimmed(p.get("phone"));
    if (std::string why = fieldProblem(p, email, name, phone); !why.empty()) {
        sendError(s, c, p.type, why);
        return;
    }
    // These lookups answer quickly before the costly hash; finishRegister still handles a name or
    // address taken in the meantime.
    if (userByName(s.accounts.db, name)) return sendError(s, c, p.type, kNameTaken);
    if (userByEmail(s.accounts.db, email)) return sendError(s, c, p.type, kEmailTaken);
    // The lambda holds its own copies of the fields, since the packet is gone by the time the hash
    // completes.
    hashPasswordAsync(s, c, p.type, p.get("password"),
                      [&s, name, email, phone](Conn* conn, bool ok, const std::string& hash) {
                          if (!ok) {
                              if (conn) sendError(s, *conn, "register", "Registration failed on the server. Please retry later.");
                              return;
                          }
                          finishRegister(s, conn, name, email, phone, hash);
                      });
}

void onUsernameCheck(Server& s, Conn& c, const Pkt& p) {
    const std::string name = trimmed(p.get("username"));
    Pkt out("uname");
    out.set("username", name);
    // The answer always echoes the trimmed name so the client can match it to what was typed; the
    // limit is checked first, so a limited answer says nothing about the name.
    if (!rateOk(s.accounts.limits.checkByAddr, addressOf(c)))
        out.set("ok", "0").set("msg", "Too many checks. Wait a minute.");
    else if (!validUsername(name))
        out.set("ok", "0").set("msg", "2-32 characters: letters, numbers, _ and .");
    else if (userByName(s.accounts.db, name))
        out.set("ok", "0").set("msg", kNameTaken);
    else
        out.set("ok", "1").set("msg", "Available");
    sendPkt(s, c, out);
}
