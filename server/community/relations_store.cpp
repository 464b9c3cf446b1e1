/*
 * Reads and writes the relations table, where each row holds one user's view of another, keyed by
 * uid and other. Each function runs a single prepared statement with positional parameters, except
 * blockedEitherWay, which reads both directions. Nothing here writes the two sides of a pair
 * together.
 */
#include "server/community/relations.h"

std::map<int64_t, std::string> relationsOf(Db& db, int64_t uid) {
    std::map<int64_t, std::string> out;
    Stmt q(db, "SELECT other, state FROM relations WHERE uid = ?1");
    q.bind(1, uid);
    while (q.row()) out[q.i64(0)] = q.text(1);
    return out;
}

std::string relationState(Db& db, int64_t uid, int64_t other) {
    Stmt q(db, "SELECT state FROM relations WHERE uid = ?1 AND other = ?2");
    q.bind(1, uid).bind(2, other);
    return q.row() ? q.text(0) : std::string();
}

bool setRelation(Db& db, int64_t uid, int64_t other, const std::string& state) {
    Stmt q(db, "INSERT INTO relations (uid, other, state) VALUES (?1, ?2, ?3) "
               "ON CONFLICT (uid, other) DO UPDATE SET state = excluded.state");
    q.bind(1, uid).bind(2, other).bind(3, state);
    return q.run();
}

bool deleteRelation(Db& db, int64_t uid, int64_t other) {
    Stmt q(db, "DELETE FROM relations WHERE uid = ?1 AND other = ?2");
    q.bind(1, uid).bind(2, other);
    return q.run();
}

bool blockedEitherWay(Db& db, int64_t a, int64_t b) {
    return relationState(db, a, b) == "blocked" || relationState(db, b, a) == "blocked";
}

int64_t relationCount(Db& db, int64_t uid) {
    Stmt q(db, "SELECT COUNT(*) FROM relations WHERE uid = ?1");
    q.bind(1, uid);
    // The 0 covers a statement that yields no row.
    return q.row() ? q.i64(0) : 0;
}
