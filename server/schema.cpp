// The database schema, one migration per entry. Later subsystems append their tables here.
#include "server/db.h"

// Ordered list of SQL scripts, one per migration; each entry may hold several statements. Order
// matters because later entries refer to earlier tables: messages references channels from entry
// 2, and entry 3 indexes columns of users and guilds from entries 1 and 2. Under SQLite, the ON
// DELETE CASCADE clauses act only on a connection that has turned foreign keys on.
const std::vector<const char*>& schemaMigrations() {
    // Built once on first call. COLLATE NOCASE on users.name and users.email makes their
    // uniqueness case-insensitive. dms stores the smaller user id in ua, so UNIQUE(ua, ub) allows
    // one conversation per pair. messages_page serves the (cid, id) paging of history,
    // messages_pins is a partial index over pinned rows only, and messages_author serves the uid
    // and nonce lookup of a repeated send.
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
        // 2: servers, their channels, roles and members; bans and invites; friends and blocks;
        // direct-message channels; read marks.
        R"sql(
CREATE TABLE guilds (
    id         INTEGER PRIMARY KEY,
    name       TEXT NOT NULL,
    owner      INTEGER NOT NULL REFERENCES users(id),  -- handed on before an owner's account goes
    descr      TEXT NOT NULL DEFAULT '',
    icon       TEXT NOT NULL DEFAULT '',  -- file id, empty for none
    badge      INTEGER NOT NULL DEFAULT 0,
    official   INTEGER NOT NULL DEFAULT 0,  -- every account joins it
    auto_roles TEXT NOT NULL DEFAULT '',  -- role ids given on join, comma-separated
    join_on    INTEGER NOT NULL DEFAULT 0,
    join_cid   INTEGER NOT NULL DEFAULT 0,
    join_msg   TEXT NOT NULL DEFAULT '',
    leave_on   INTEGER NOT NULL DEFAULT 0,
    leave_cid  INTEGER NOT NULL DEFAULT 0,
    leave_msg  TEXT NOT NULL DEFAULT '',
    created    INTEGER NOT NULL  -- Unix seconds
);
CREATE TABLE roles (
    id         INTEGER PRIMARY KEY,
    gid        INTEGER NOT NULL REFERENCES guilds(id) ON DELETE CASCADE,
    name       TEXT NOT NULL,
    color      INTEGER NOT NULL DEFAULT 0,
    perms      INTEGER NOT NULL DEFAULT 0,
    pos        INTEGER NOT NULL DEFAULT 0,  -- higher ranks higher; the default role is 0
    hoist      INTEGER NOT NULL DEFAULT 0,
    is_default INTEGER NOT NULL DEFAULT 0,
    icon       INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX roles_gid ON roles(gid);
CREATE TABLE channels (
    id       INTEGER PRIMARY KEY,
    gid      INTEGER REFERENCES guilds(id) ON DELETE CASCADE,  -- NULL for direct messages
    name     TEXT NOT NULL DEFAULT '',
    type     TEXT NOT NULL,  -- 'text', 'voice', 'category' or 'dm'
    topic    TEXT NOT NULL DEFAULT '',
    slow     INTEGER NOT NULL DEFAULT 0,
    parent   INTEGER NOT NULL DEFAULT 0,
    pos      INTEGER NOT NULL DEFAULT 0,
    priv     INTEGER NOT NULL DEFAULT 0,
    ro       INTEGER NOT NULL DEFAULT 0,
    last_mid INTEGER NOT NULL DEFAULT 0  -- newest message id
);
CREATE INDEX channels_gid ON channels(gid);
CREATE TABLE channel_roles (
    cid INTEGER NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
    rid INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
    PRIMARY KEY (cid, rid)
);
CREATE INDEX channel_roles_rid ON channel_roles(rid);
CREATE TABLE members (
    gid    INTEGER NOT NULL REFERENCES guilds(id) ON DELETE CASCADE,
    uid    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    joined INTEGER NOT NULL,
    PRIMARY KEY (gid, uid)
);
CREATE INDEX members_uid ON members(uid);
CREATE TABLE member_roles (
    gid INTEGER NOT NULL,
    uid INTEGER NOT NULL,
    rid INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
    PRIMARY KEY (gid, uid, rid),
    FOREIGN KEY (gid, uid) REFERENCES members(gid, uid) ON DELETE CASCADE
);
CREATE INDEX member_roles_rid ON member_roles(rid);
CREATE TABLE bans (
    gid     INTEGER NOT NULL REFERENCES guilds(id) ON DELETE CASCADE,
    uid     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    reason  TEXT NOT NULL DEFAULT '',
    by_uid  INTEGER NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (gid, uid)
);
CREATE TABLE invites (
    code    TEXT PRIMARY KEY,
    gid     INTEGER NOT NULL REFERENCES guilds(id) ON DELETE CASCADE,
    creator INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    uses    INTEGER NOT NULL DEFAULT 0,
    expires INTEGER NOT NULL  -- Unix seconds
);
CREATE INDEX invites_gid ON invites(gid);
CREATE TABLE relations (
    uid   INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    other INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    state TEXT NOT NULL,  -- as uid sees it: 'friend', 'incoming', 'outgoing' or 'blocked'
    PRIMARY KEY (uid, other)
);
CREATE INDEX relations_other ON relations(other);
CREATE TABLE dms (
    cid INTEGER PRIMARY KEY REFERENCES channels(id) ON DELETE CASCADE,
    ua  INTEGER NOT NULL,  -- the smaller user id; no foreign key, so the peer of a deleted
    ub  INTEGER NOT NULL,  -- account keeps the conversation
    UNIQUE (ua, ub)
);
CREATE INDEX dms_ub ON dms(ub);
CREATE TABLE read_marks (
    uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    cid INTEGER NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
    mid INTEGER NOT NULL,
    PRIMARY KEY (uid, cid)
);
CREATE INDEX read_marks_cid ON read_marks(cid);
)sql",
        // 3: uploaded files. The file itself is in the data folder's "files" folder, named by
        // its id; pictures name it in users.avatar, users.banner_image and guilds.icon.
        R"sql(
CREATE TABLE files (
    fid     TEXT PRIMARY KEY,          -- 32 random hex digits
    owner   INTEGER NOT NULL,          -- the uploader; no foreign key: a server icon outlives it
    kind    INTEGER NOT NULL,          -- 0 attachment, 1 profile picture, 2 server icon, 3 banner
    name    TEXT NOT NULL,             -- as the client named it; never part of a path
    size    INTEGER NOT NULL,
    created INTEGER NOT NULL,          -- Unix seconds
    used    INTEGER NOT NULL DEFAULT 0 -- Unix seconds of the first use as a picture; 0 while unused
);
CREATE INDEX files_created ON files(created);
CREATE INDEX users_avatar ON users(avatar);
CREATE INDEX users_banner_image ON users(banner_image);
CREATE INDEX guilds_icon ON guilds(icon);
)sql",
        // 4: messages. Ids grow with time across all channels (milliseconds << 12 | a counter).
        // A deleted message stays as a tombstone (deleted = 1, content and pin cleared) so its
        // replies can say so; tombstones are never listed. The nonce lets a repeated send be
        // recognised after a restart.
        R"sql(
CREATE TABLE messages (
    id      INTEGER PRIMARY KEY,
    cid     INTEGER NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
    uid     INTEGER NOT NULL,              -- the author; no foreign key: messages outlive accounts
    ts      INTEGER NOT NULL,              -- milliseconds since 1970
    kind    INTEGER NOT NULL DEFAULT 0,    -- 0 normal, 1 join notice, 2 leave notice
    content TEXT NOT NULL,
    reply   INTEGER NOT NULL DEFAULT 0,    -- a message of the same channel, or 0
    edited  INTEGER NOT NULL DEFAULT 0,
    ev      INTEGER NOT NULL DEFAULT 0,    -- "@everyone" allowed
    pinned  INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0,
    nonce   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX messages_page ON messages(cid, id);
CREATE INDEX messages_pins ON messages(cid, id) WHERE pinned = 1;
CREATE INDEX messages_author ON messages(uid, nonce);
)sql",
    };
    // A reference to the static vector, valid for the program's life.
    return steps;
}
