/*
 * Stores each direct conversation as a guild-less channel row of type 'dm' plus a dms row. In that
 * row, ua holds the smaller user id and ub the larger, so a pair has one key whatever order the
 * ids come in. Both dmBetween and createDm normalize with min and max.
 */
#include "server/community/dms.h"

#include <algorithm>

std::vector<DmRow> dmsOf(Db& db, int64_t uid) {
    std::vector<DmRow> out;
    // The CASE picks whichever side isn't uid, and last_mid comes from the channel row.
    Stmt q(db, "SELECT d.cid, CASE WHEN d.ua = ?1 THEN d.ub ELSE d.ua END, c.last_mid FROM dms d "
               "JOIN channels c ON c.id = d.cid WHERE d.ua = ?1 OR d.ub = ?1 ORDER BY d.cid");
    q.bind(1, uid);
    while (q.row()) out.push_back({q.i64(0), q.i64(1), q.i64(2)});
    return out;
}

std::optional<int64_t> dmBetween(Db& db, int64_t a, int64_t b) {
    Stmt q(db, "SELECT cid FROM dms WHERE ua = ?1 AND ub = ?2");
    q.bind(1, std::min(a, b)).bind(2, std::max(a, b));
    if (q.row()) return q.i64(0);
    return std::nullopt;
}

int64_t createDm(Db& db, int64_t a, int64_t b) {
    Transaction t(db);
    Stmt c(db, "INSERT INTO channels (gid, type) VALUES (NULL, 'dm')");
    if (!c.run()) return 0;
    const int64_t cid = lastInsertId(db);
    Stmt d(db, "INSERT INTO dms (cid, ua, ub) VALUES (?1, ?2, ?3)");
    d.bind(1, cid).bind(2, std::min(a, b)).bind(3, std::max(a, b));
    // 0 when the second insert or the commit fails.
    return d.run() && t.commit() ? cid : 0;
}
