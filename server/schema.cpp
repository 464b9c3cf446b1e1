// The database schema, one migration per entry. Later subsystems append their tables here.
#include "server/db.h"

const std::vector<const char*>& schemaMigrations() {
    static const std::vector<const char*> steps = {
        // 1: accounts, sessions, one-time codes, sign-in tickets, recovery codes.
        R"sql(
CREATE TABLE users (
    id            INTEGER PRIMARY KEY,
    name          TEXT NOT NULL UNIQUE COLLATE NOCASE,
    email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
    phone         TEXT NOT NULL DEFAULT '',
    pw_hash       TEXT NOT NULL,
    verified      INTEGER NOT NULL DEFAULT 0,
    totp_secret   TEXT NOT NULL DEFAULT '',  -- base32; empty while two-factor is off
    totp_pending  TEXT NOT NULL DEFAULT '',  -- secret handed out by set-up, not yet confirmed
    totp_step     INTEGER NOT NULL DEFAULT 0,  -- last time step accepted, so no code works twice
    display       TEXT NOT NULL DEFAULT '',
    status        TEXT NOT NULL DEFAULT 'online',
    custom        TEXT NOT NULL DEFAULT '',
    bio           TEXT NOT NULL DEFAULT '',
    pronouns      TEXT NOT NULL DEFAULT '',
    banner        INTEGER NOT NULL DEFAULT 0,
    avatar        TEXT NOT NULL DEFAULT '',
    banner_image  TEXT NOT NULL DEFAULT '',
    banner_color  INTEGER,                   -- NULL: no custom colour
    earned        INTEGER NOT NULL DEFAULT 0,  -- badge bits
    hidden_badges INTEGER NOT NULL DEFAULT 0,
    founder       INTEGER NOT NULL DEFAULT 0,
    created       INTEGER NOT NULL           -- Unix seconds
);
CREATE TABLE sessions (
    id         INTEGER PRIMARY KEY,
    uid        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    token_hash BLOB NOT NULL UNIQUE,         -- SHA-256 of the token; the token itself is never stored
    created    INTEGER NOT NULL,
    last_used  INTEGER NOT NULL
);
CREATE INDEX sessions_uid ON sessions(uid);
CREATE TABLE codes (
    uid       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    purpose   TEXT NOT NULL,                 -- 'verify', 'reset' or 'email'
    code_hash BLOB NOT NULL,
    email     TEXT NOT NULL DEFAULT '',      -- the new address of an e-mail change
    expires   INTEGER NOT NULL,
    attempts  INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (uid, purpose)
);
CREATE TABLE tickets (
    hash     BLOB PRIMARY KEY,               -- SHA-256 of the ticket
    uid      INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind     TEXT NOT NULL,                  -- 'verify' or '2fa'
    expires  INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tickets_uid ON tickets(uid);
CREATE TABLE recovery_codes (
    uid       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    code_hash BLOB NOT NULL,
    PRIMARY KEY (uid, code_hash)
);
)sql",
    };
    return steps;
}
