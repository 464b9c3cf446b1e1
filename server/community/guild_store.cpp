/*
 * Writes servers, memberships and channels to the database through prepared statements, reporting
 * failure as 0 or false. createGuild builds a complete server inside one transaction of its own
 * and uses insertChannel for its two starting channels. addMember opens no transaction, so its
 * member row and auto-role rows depend on the caller's transaction to stay together. The remaining
 * functions are single-statement reads and deletes on the members and bans tables.
 */
#include "server/community/guild_store.h"

#include "server/community/model.h"

int64_t insertChannel(Db& db, int64_t gid, const std::string& name, const std::string& type, int64_t parent) {
    // Each new channel takes one past the highest pos among channels with the same server and
    // parent, or 0 if it is the first. For example, siblings at 0, 1 and 2 give the new channel
    // pos 3.
    Stmt q(db, "INSERT INTO channels (gid, name, type, parent, pos) VALUES (?1, ?2, ?3, ?4, "
               "(SELECT COALESCE(MAX(pos) + 1, 0) FROM channels WHERE gid = ?1 AND parent = ?4))");
    q.bind(1, gid).bind(2, name).bind(3, type).bind(4, parent);
    // The id is read right after the insert runs, before any other statement can change the last
    // insert id.
    return q.run() ? lastInsertId(db) : 0;
}

int64_t createGuild(Db& db, int64_t owner, const std::string& name, int64_t now) {
    // If any step fails, the function returns 0 before the commit.
    Transaction t(db);
    Stmt g(db, "INSERT INTO guilds (name, owner, created) VALUES (?1, ?2, ?3)");
    g.bind(1, name).bind(2, owner).bind(3, now);
    if (!g.run()) return 0;
    // The new id is captured before the role, member and channel inserts replace the last insert
    // id.
    const int64_t gid = lastInsertId(db);
    Stmt r(db, "INSERT INTO roles (gid, name, perms, pos, is_default) VALUES (?1, '@everyone', ?2, 0, 1)");
    r.bind(1, gid).bind(2, kDefaultRolePerms);
    Stmt m(db, "INSERT INTO members (gid, uid, joined) VALUES (?1, ?2, ?3)");
    m.bind(1, gid).bind(2, owner).bind(3, now);
    // insertChannel returns 0 on failure, which is why it can be tested with "!". Both channels
    // are created at top level with parent 0.
    if (!r.run() || !m.run() || !insertChannel(db, gid, "general", "text", 0) ||
        !insertChannel(db, gid, "General", "voice", 0) || !t.commit())
        return 0;
    return gid;
}

bool addMember(Db& db, int64_t gid, int64_t uid, int64_t now) {
    std::string autoRoles;
    {
        Stmt q(db, "SELECT auto_roles FROM guilds WHERE id = ?1");
        q.bind(1, gid);
        if (!q.row()) return false;
        autoRoles = q.text(0);
    }
    Stmt m(db, "INSERT INTO members (gid, uid, joined) VALUES (?1, ?2, ?3)");
    m.bind(1, gid).bind(2, uid).bind(3, now);
    if (!m.run()) return false;
    // Each auto role is inserted through a SELECT. A listed id that is no longer a role of this
    // server, or that is the default role, matches no row, so nothing is inserted for it.
    for (int64_t rid : splitIds(autoRoles)) {
        Stmt r(db, "INSERT INTO member_roles (gid, uid, rid) SELECT ?1, ?2, id FROM roles "
                   "WHERE id = ?3 AND gid = ?1 AND is_default = 0");
        r.bind(1, gid).bind(2, uid).bind(3, rid);
        if (!r.run()) return false;
    }
    return true;
}

bool removeMember(Db& db, int64_t gid, int64_t uid) {
    Stmt q(db, "DELETE FROM members WHERE gid = ?1 AND uid = ?2");
    q.bind(1, gid).bind(2, uid);
    return q.run();
}

bool isBanned(Db& db, int64_t gid, int64_t uid) {
    Stmt q(db, "SELECT 1 FROM bans WHERE gid = ?1 AND uid = ?2");
    q.bind(1, gid).bind(2, uid);
    return q.row();
}

int64_t guildCount(Db& db, int64_t uid) {
    Stmt q(db, "SELECT COUNT(*) FROM members WHERE uid = ?1");
    q.bind(1, uid);
    // The count is 0 when the query returns no row.
    return q.row() ? q.i64(0) : 0;
}
