/*
 * Stores sessions and tickets so that the database holds only the SHA-256 of each random 32-byte
 * value, and the caller gets the value once as 64 hex digits. Lookups turn the text back into
 * bytes with tokenBytes, hash them and match on the stored hash, so text of the wrong length finds
 * nothing without a query. Tickets also carry a kind, an expiry and an attempt count, and
 * pruneExpired deletes the ones findTicket would no longer accept.
 */
#include "server/accounts/tokens.h"

#include "server/secrets.h"

namespace {

constexpr size_t kTokenBytes = 32;

// The raw bytes behind a token or ticket text; nothing when it is not what we hand out.
std::optional<std::string> tokenBytes(std::string_view text) {
    // 32 bytes are 64 hex digits; any other length is refused before any decoding.
    if (text.size() != kTokenBytes * 2) return std::nullopt;
    return fromHex(text);
}

}  // namespace

std::string createSession(Db& db, int64_t uid, int64_t now, int64_t& sessionId) {
    std::string raw = randomBytes(kTokenBytes);
    Stmt q(db, "INSERT INTO sessions (uid, token_hash, created, last_used) VALUES (?1, ?2, ?3, ?3)");
    q.bind(1, uid).bindBlob(2, sha256(raw)).bind(3, now);
    // An empty token means the insert failed and sessionId was left unset.
    if (!q.run()) return {};
    sessionId = lastInsertId(db);
    std::string token = toHex(raw);
    wipe(raw);
    return token;
}

std::optional<SessionRef> findSession(Db& db, std::string_view token, int64_t now) {
    auto raw = tokenBytes(token);
    if (!raw) return std::nullopt;
    Stmt q(db, "SELECT id, uid FROM sessions WHERE token_hash = ?1");
    q.bindBlob(1, sha256(*raw));
    if (!q.row()) return std::nullopt;
    SessionRef s{q.i64(0), q.i64(1)};
    // The select is finished before the last_used update runs on the same database.
    q.reset();
    Stmt touch(db, "UPDATE sessions SET last_used = ?1 WHERE id = ?2");
    // Each successful lookup moves last_used to now. The update's result is not checked, so the
    // session is returned either way.
    touch.bind(1, now).bind(2, s.id).run();
    return s;
}

void deleteSession(Db& db, int64_t sessionId) {
    Stmt q(db, "DELETE FROM sessions WHERE id = ?1");
    q.bind(1, sessionId).run();
}

void deleteSessionsOf(Db& db, int64_t uid) {
    Stmt q(db, "DELETE FROM sessions WHERE uid = ?1");
    q.bind(1, uid).run();
}

std::string createTicket(Db& db, int64_t uid, std::string_view kind, int64_t expires) {
    std::string raw = randomBytes(kTokenBytes);
    Stmt q(db, "INSERT INTO tickets (hash, uid, kind, expires) VALUES (?1, ?2, ?3, ?4)");
    q.bindBlob(1, sha256(raw)).bind(2, uid).bind(3, kind).bind(4, expires);
    if (!q.run()) return {};
    return toHex(raw);
}

std::optional<Ticket> findTicket(Db& db, std::string_view ticket, std::string_view kind, int64_t now) {
    auto raw = tokenBytes(ticket);
    if (!raw) return std::nullopt;
    Ticket t;
    t.hash = sha256(*raw);
    // A live ticket needs the right kind and expires > now. One whose expiry equals now is already
    // refused, which matches pruneExpired's `<=`.
    Stmt q(db, "SELECT uid, attempts FROM tickets WHERE hash = ?1 AND kind = ?2 AND expires > ?3");
    q.bindBlob(1, t.hash).bind(2, kind).bind(3, now);
    if (!q.row()) return std::nullopt;
    t.uid = q.i64(0);
    t.attempts = q.i64(1);
    return t;
}

int64_t countTicketAttempt(Db& db, const Ticket& t) {
    Stmt q(db, "UPDATE tickets SET attempts = attempts + 1 WHERE hash = ?1");
    q.bindBlob(1, t.hash).run();
    // Computed from the count findTicket read, not read again: a ticket found with 2 attempts
    // gives 3.
    return t.attempts + 1;
}

void deleteTicket(Db& db, const Ticket& t) {
    Stmt q(db, "DELETE FROM tickets WHERE hash = ?1");
    q.bindBlob(1, t.hash).run();
}

void deleteTicketsOf(Db& db, int64_t uid) {
    Stmt q(db, "DELETE FROM tickets WHERE uid = ?1");
    q.bind(1, uid).run();
}

void pruneExpired(Db& db, int64_t now) {
    Stmt a(db, "DELETE FROM tickets WHERE expires <= ?1");
    a.bind(1, now).run();
    Stmt b(db, "DELETE FROM codes WHERE expires <= ?1");
    b.bind(1, now).run();
}
