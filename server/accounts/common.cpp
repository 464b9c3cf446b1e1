/*
 * Shared steps of the account handlers: error answers, finding a connection again after
 * asynchronous work, signing a connection in and out, password jobs, the second-factor check, mail
 * writing, rate limits and the robot check. Password jobs go through runJob, which marks the
 * connection busy and wraps the continuation so it looks the connection up again by socket and id
 * and clears the busy flag when the result arrives on the loop thread. Signing in first creates a
 * session, then binds the connection to the user, sends "auth_ok" and "ready" and notes the
 * connection change.
 */
#include "server/accounts/common.h"

#include <ctime>

#include "server/log.h"
#include "server/accounts/mail.h"
#include "server/accounts/totp.h"
#include "server/accounts/codes.h"
#include "server/accounts/tokens.h"
#include "server/community/fanout.h"
#include "server/community/ready.h"
#include "server/secrets.h"

namespace {

// Refuses a second job while c.auth.busy is set, so each connection has at most one password job
// queued or running.
void runJob(Server& s, Conn& c, std::string_view ctx, HashJob job, PasswordDone then) {
    if (c.auth.busy) {
        sendError(s, c, ctx, "Still working on your last request.");
        return;
    }
    // The wrapper captures the socket and connection id instead of a Conn pointer, because the
    // connection may close before the worker finishes; findConn then yields null, and `then` still
    // runs with that null.
    job.done = [&s, fd = c.fd, id = c.id, then = std::move(then)](bool ok, const std::string& hash) {
        Conn* conn = findConn(s, fd, id);
        if (conn) conn->auth.busy = false;
        then(conn, ok, hash);
    };
    c.auth.busy = true;
    // A full queue drops the job (submitHashJob wipes its password) and the wrapper never runs, so
    // the busy flag must be cleared here.
    if (!submitHashJob(s.accounts.hasher, std::move(job))) {
        c.auth.busy = false;
        sendError(s, c, ctx, "The server is busy. Please retry in a moment.");
    }
}

}  // namespace

int64_t nowSeconds() { return int64_t(std::time(nullptr)); }

std::string addressOf(const Conn& c) {
    std::string a = c.peer.substr(0, c.peer.rfind(':'));
    if (a.size() >= 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
    return a;
}

void sendError(Server& s, Conn& c, std::string_view ctx, std::string_view msg) {
    Pkt p("error");
    p.set("ctx", std::string(ctx)).set("msg", std::string(msg));
    sendPkt(s, c, p);
}

Conn* findConn(Server& s, int fd, uint64_t id) {
    auto it = s.conns.find(fd);
    // A matching fd alone is not enough: the id must match too, and a connection already closing
    // counts as gone.
    if (it == s.conns.end() || it->second->id != id || it->second->closing) return nullptr;
    return it->second.get();
}

// "auth_ok" carries the profile and the token; the "ready" snapshot for the user follows it on the
// same connection.
void sendSignedIn(Server& s, Conn& c, const User& u, const std::string& token) {
    Pkt ok("auth_ok");
    ok.set("uid", u.id).set("name", u.name).set("display", u.display).set("email", u.email);
    ok.set("phone", u.phone).set("totp", u.twoFactor() ? "1" : "0").set("status", u.status);
    ok.set("custom", u.custom).set("bio", u.bio).set("pronouns", u.pronouns);
    ok.set("banner", u.banner).set("created", u.created).set("token", token);
    sendPkt(s, c, ok);
    sendPkt(s, c, readyPacket(s, u));
    noteConnectionChange(s, u.id);
}

void signIn(Server& s, Conn& c, const User& u, std::string_view ctx) {
    int64_t sid = 0;
    // createSession fills sid with the new session's id; an empty token means the database step
    // failed, and the connection stays as it was.
    std::string token = createSession(s.accounts.db, u.id, nowSeconds(), sid);
    if (token.empty()) {
        sendError(s, c, ctx, "Signing in failed on the server. Please retry in a moment.");
        return;
    }
    noteConnectionChange(s, c.auth.uid);  // a different account may have been signed in here
    setConnUser(s, c, u.id);
    c.auth.sessionId = sid;
    logLine("conn %llu signed in as user %lld", (unsigned long long)c.id, (long long)u.id);
    sendSignedIn(s, c, u, token);
    // The token has already gone out in "auth_ok", so the local copy is wiped.
    wipe(token);
}

// A uid whose account no longer loads is treated like no sign-in and gets the same error.
std::optional<User> signedInUser(Server& s, Conn& c, const Pkt& p) {
    if (c.auth.uid != 0)
        if (auto u = userById(s.accounts.db, c.auth.uid)) return u;
    sendError(s, c, p.type, "Sign in first.");
    return std::nullopt;
}

void signOutConnections(Server& s, int64_t uid, const Conn* except) {
    for (auto& [fd, conn] : s.conns) {
        // The connection that asked is skipped, as are closing ones; each other connection of the
        // account is unbound, told "logged_out", and has the change noted.
        if (conn.get() == except || conn->closing || conn->auth.uid != uid) continue;
        setConnUser(s, *conn, 0);
        conn->auth.sessionId = 0;
        sendPkt(s, *conn, Pkt("logged_out"));
        noteConnectionChange(s, uid);
    }
}

void hashPasswordAsync(Server& s, Conn& c, std::string_view ctx, std::string password, PasswordDone then) {
    HashJob job;
    job.kind = HashJob::Kind::Hash;
    job.password = std::move(password);
    runJob(s, c, ctx, std::move(job), std::move(then));
}

void verifyPasswordAsync(Server& s, Conn& c, std::string_view ctx, std::string password,
                         const std::string& encoded, PasswordDone then) {
    HashJob job;
    job.kind = HashJob::Kind::Verify;
    job.password = std::move(password);
    job.encoded = encoded;
    runJob(s, c, ctx, std::move(job), std::move(then));
}

// The authenticator is tried first: the stored secret must decode from base32 and totpCheck must
// accept the code against the stored step; the new step is then stored conditionally. When the
// code matches but that update refuses, false comes back without trying recovery codes.
bool secondFactorOk(Server& s, const User& u, std::string_view code) {
    if (!u.twoFactor() || code.empty()) return false;
    if (auto key = base32Decode(u.totpSecret)) {
        if (auto step = totpCheck(*key, code, nowSeconds(), u.totpStep))
            // The conditional update also refuses a code another request used meanwhile.
            return setTotpStep(s.accounts.db, u.id, *step);
    }
    // Only input that is not exactly 6 characters is tried as a recovery code, so a wrong
    // authenticator code never uses one up.
    return code.size() != 6 && useRecoveryCode(s.accounts.db, u.id, code);
}

bool sendMail(Server& s, const std::string& to, const std::string& subject, const std::string& body) {
    std::string error;
    // writeMail returns the file path, or empty with `error` filled; both outcomes are logged, and
    // only a written file counts as sent.
    const std::string path = writeMail(s.accounts.mailDir, to, subject, body, error);
    if (path.empty()) {
        logLine("mail not written: %s", error.c_str());
        return false;
    }
    logLine("mail written: %s", path.c_str());
    return true;
}

// Limits run on monotonicSeconds, not the wall-clock nowSeconds used elsewhere.
bool rateOk(RateLimiter& r, std::string_view key) { return rateTake(r, key, monotonicSeconds()); }

bool checkRobot(Server& s, Conn& c, const Pkt& p) {
    // The picture id and answer go to checkCaptcha with the current time and the configured
    // robot-check setting; every result but Ok sends its own error under the packet type and
    // returns false.
    switch (checkCaptcha(s.accounts.captchas, p.get("cap_id"), p.get("cap"), nowSeconds(), s.opt.acct.captcha)) {
    case CaptchaResult::Ok: return true;
    case CaptchaResult::Empty: sendError(s, c, p.type, "Type the characters from the robot check picture."); break;
    case CaptchaResult::Wrong: sendError(s, c, p.type, "The robot check answer was wrong. Try the new picture."); break;
    case CaptchaResult::Unknown: sendError(s, c, p.type, "The robot check picture expired. Try the new one."); break;
    }
    return false;
}
