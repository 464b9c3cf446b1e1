// Session tokens (kept across connections for "resume") and sign-in tickets (between the
// password and the e-mail code or two-factor step). Both are random and handed out once;
// the database keeps only their SHA-256.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/db.h"

// A new session for the account: returns the token text (64 hex digits) and sets `sessionId`.
std::string createSession(Db& db, int64_t uid, int64_t now, int64_t& sessionId);

struct SessionRef {
    int64_t id = 0;
    int64_t uid = 0;
};
std::optional<SessionRef> findSession(Db& db, std::string_view token, int64_t now);
void deleteSession(Db& db, int64_t sessionId);
void deleteSessionsOf(Db& db, int64_t uid);

struct Ticket {
    std::string hash;
    int64_t uid = 0;
    int64_t attempts = 0;
};
// kind: "verify" or "2fa". Returns the ticket text.
std::string createTicket(Db& db, int64_t uid, std::string_view kind, int64_t expires);
// Nothing when unknown, of another kind, or expired.
std::optional<Ticket> findTicket(Db& db, std::string_view ticket, std::string_view kind, int64_t now);
// Counts a wrong code against the ticket; returns the new count.
int64_t countTicketAttempt(Db& db, const Ticket& t);
void deleteTicket(Db& db, const Ticket& t);
void deleteTicketsOf(Db& db, int64_t uid);

// Removes expired tickets and codes.
void pruneExpired(Db& db, int64_t now);
