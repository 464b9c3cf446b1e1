// Confirming the e-mail address of a new account with the mailed code.
#include "server/accounts/codes.h"
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/mails.h"
#include "server/accounts/tokens.h"

namespace {

constexpr const char* kStepExpired = "This sign-in step expired. Sign in again.";

}  // namespace

// Answers "verify_email": the mailed code confirms the address once, then the flow goes on to a
// two-factor step or signs the user in.
void onVerifyEmail(Server& s, Conn& c, const Pkt& p) {
    Db& db = s.accounts.db;
    // This per-address limit is checked before the ticket lookup, so requests with unknown tickets
    // are limited as well.
    if (!rateOk(s.accounts.limits.signinByAddr, addressOf(c)))
        return sendError(s, c, p.type, "Too many attempts. Wait a few minutes.");
    const int64_t now = nowSeconds();
    auto ticket = findTicket(db, p.get("ticket"), "verify", now);
    auto user = ticket ? userById(db, ticket->uid) : std::nullopt;
    // An unknown or stale ticket and an account that no longer exists both get the same "step
    // expired" answer.
    if (!user) return sendError(s, c, p.type, kStepExpired);

    // An account that is already verified skips the code check and goes straight on to the next
    // step.
    if (!user->verified) {
        switch (checkCode(db, user->id, "verify", p.get("code"), now)) {
        case CodeResult::Ok: break;
        case CodeResult::Wrong:
            return sendError(s, c, p.type, "That code isn't right. Check the email and try once more.");
        case CodeResult::TooMany:
            return sendError(s, c, p.type, "Too many wrong codes. Ask for a new code.");
        case CodeResult::Expired:
        case CodeResult::None:
            return sendError(s, c, p.type, "That code has expired. Ask for a new code.");
        }
        // The local copy is updated too, so signIn below sees the account as verified.
        setVerified(db, user->id);
        user->verified = true;
    }
    // The ticket is removed only after the code passed, so a wrong code leaves it usable for
    // another try.
    deleteTicket(db, *ticket);
    if (user->twoFactor()) {
        Pkt out("need_2fa");
        // Instead of a session, the client gets a new "2fa" ticket whose lifetime comes from the
        // account options.
        out.set("ticket", createTicket(db, user->id, "2fa", now + s.opt.acct.ticketLifetime));
        sendPkt(s, c, out);
        return;
    }
    signIn(s, c, *user, p.type);
}

void onResendCode(Server& s, Conn& c, const Pkt& p) {
    Db& db = s.accounts.db;
    auto ticket = findTicket(db, p.get("ticket"), "verify", nowSeconds());
    auto user = ticket ? userById(db, ticket->uid) : std::nullopt;
    if (!user) return sendError(s, c, p.type, kStepExpired);
    if (user->verified) return sendError(s, c, p.type, "Your email address is already confirmed.");
    // Both the per-address and the per-account ("uid:<id>") mail limits must allow the send; when
    // the address limit refuses, the account limit is not consulted.
    if (!rateOk(s.accounts.limits.mailByAddr, addressOf(c)) ||
        !rateOk(s.accounts.limits.mailByAccount, "uid:" + std::to_string(user->id)))
        return sendError(s, c, p.type, "Too many emails sent. Wait a while before asking for another code.");
    if (!mailVerifyCode(s, user->id, user->name, user->email))
        return sendError(s, c, p.type, "The email could not be sent. Please retry later.");
    Pkt out("code_sent");
    // "ctx" and "email" tell the client which flow the code belongs to and where it was sent.
    out.set("ctx", "verify").set("email", user->email);
    sendPkt(s, c, out);
}
