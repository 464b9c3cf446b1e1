// The greeting, resuming a session on a new connection, and robot-check pictures.
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/tokens.h"
#include "server/community/fanout.h"
#include "server/log.h"

void onHello(Server& s, Conn& c, const Pkt& p) {
    logLine("conn %llu %s hello from %s", (unsigned long long)c.id, c.peer.c_str(), logSafe(p.get("client")).c_str());
    const AccountOptions& o = s.opt.acct;
    Pkt ok("hello_ok");
    // "mail" is always "1"; the other fields come straight from the account options, with "gifs"
    // sent as "1" or "0".
    ok.set("mail", "1").set("gifs", o.gifs ? "1" : "0").set("gifp", o.gifp).set("cc", o.cc);
    sendPkt(s, c, ok);
}

void onResume(Server& s, Conn& c, const Pkt& p) {
    // An unknown or expired token and a session whose user no longer exists get the same answer.
    auto session = findSession(s.accounts.db, p.get("token"), nowSeconds());
    auto user = session ? userById(s.accounts.db, session->uid) : std::nullopt;
    if (!user) {
        sendError(s, c, "resume", "Your session has ended. Please sign in.");
        return;
    }
    noteConnectionChange(s, c.auth.uid);  // a different account may have been signed in here
    setConnUser(s, c, user->id);
    c.auth.sessionId = session->id;
    logLine("conn %llu signed in as user %lld (stored session)", (unsigned long long)c.id, (long long)user->id);
    // The empty token tells the client to keep the one it already holds; no new session is
    // created.
    sendSignedIn(s, c, *user, "");
}

void onCaptchaNew(Server& s, Conn& c, const Pkt& p) {
    // Limited per peer address before any picture is generated.
    if (!rateOk(s.accounts.limits.captchaByAddr, addressOf(c))) {
        sendError(s, c, p.type, "Too many robot-check pictures. Wait a minute.");
        return;
    }
    Captcha cap = newCaptcha(s.accounts.captchas, nowSeconds(), s.opt.acct.captchaLifetime);
    Pkt out("captcha");
    out.set("id", cap.id).set("img", std::move(cap.png));
    sendPkt(s, c, out);
}
