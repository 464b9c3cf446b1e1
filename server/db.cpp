#include "server/db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/log.h"

namespace {

// Runs one or more statements with no row callback. On failure it reports SQLite's own message
// when one was given, else the connection's last error, and then frees the message buffer.
bool exec(Db& db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db.h, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db.h);
    sqlite3_free(msg);
    return false;
}

bool migrate(Db& db, std::string& error) {
    const auto& steps = schemaMigrations();
    int version = schemaVersion(db);
    if (version < 0) {
        error = "cannot read the schema version";
        return false;
    }
    // A version equal to the number of steps means the schema is current and the loop below runs
    // zero times. Example: with 5 steps, a version of 5 is accepted and a version of 6 is refused.
    if (size_t(version) > steps.size()) {
        error = "the database is from a newer server (schema " + std::to_string(version) + ")";
        return false;
    }
    for (size_t i = size_t(version); i < steps.size(); ++i) {
        // The step and its version bump commit together, so a failure part-way leaves the version
        // at i and the step runs again on the next start. Example: version 2 with 4 steps runs
        // steps[2] (setting 3), then steps[3] (setting 4).
        std::string sql = std::string("BEGIN IMMEDIATE;") + steps[i] +
                          ";PRAGMA user_version=" + std::to_string(i + 1) + ";COMMIT;";
        if (!exec(db, sql.c_str(), error)) {
            // The rollback's own error goes into a throwaway string so the step's error message is
            // the one reported.
            std::string ignored;
            exec(db, "ROLLBACK", ignored);
            error = "schema migration " + std::to_string(i + 1) + " failed: " + error;
            return false;
        }
        logLine("database schema now at version %zu", i + 1);
    }
    return true;
}

}  // namespace

Db::~Db() { closeDb(*this); }

// Clearing h makes a second call a no-op. This matters when openDb has already closed the handle
// and the destructor calls this again.
void closeDb(Db& db) {
    if (db.h) sqlite3_close_v2(db.h);
    db.h = nullptr;
}

int schemaVersion(Db& db) {
    Stmt q(db, "PRAGMA user_version");
    return q.row() ? int(q.i64(0)) : -1;
}

bool openDb(Db& db, const std::string& path, std::string& error) {
    // Created owner-only before SQLite opens it, so no one else can ever read it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failure here is not reported. sqlite3_open_v2 below meets the same problem and reports it.
    if (fd >= 0) ::close(fd);
    // The handle can be set even when opening fails, so closeDb still runs. A null handle means
    // SQLite could not allocate one.
    if (sqlite3_open_v2(path.c_str(), &db.h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db.h ? sqlite3_errmsg(db.h) : "out of memory");
        closeDb(db);
        return false;
    }
    // A connection that finds the database locked retries for up to 2000 ms before it gets
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db.h, 2000);
    if (!exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error) ||
        !migrate(db, error)) {
        error = path + ": " + error;
        closeDb(db);
        return false;
    }
    return true;
}

// A length of -1 makes SQLite read the SQL up to its terminating NUL. On failure st stays null and
// every later call on this statement becomes a no-op.
Stmt::Stmt(Db& db, const char* sql) : h(db.h) {
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        logLine("sql prepare failed: %s", sqlite3_errmsg(h));
        st = nullptr;
    }
}

Stmt::~Stmt() { sqlite3_finalize(st); }

Stmt& Stmt::bind(int i, int64_t v) {
    if (st) sqlite3_bind_int64(st, i, v);
    return *this;
}

Stmt& Stmt::bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the view may point
    // into a temporary.
    if (st) sqlite3_bind_text64(st, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Stmt& Stmt::bindBlob(int i, std::string_view bytes) {
    if (st) sqlite3_bind_blob64(st, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bindNull(int i) {
    if (st) sqlite3_bind_null(st, i);
    return *this;
}

// SQLITE_DONE ends the rows silently, while any other code is logged and also returns false. The
// caller therefore cannot tell the end of the rows from an error.
bool Stmt::row() {
    if (!st) return false;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) logLine("sql step failed: %s", sqlite3_errmsg(h));
    return false;
}

// A SQLITE_ROW result also counts as success here; the statement stops after its first row.
bool Stmt::run() {
    if (!st) return false;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    // Masking keeps the primary code. Example: SQLITE_CONSTRAINT_UNIQUE (2067) & 0xFF gives 19,
    // which is SQLITE_CONSTRAINT. Constraint failures are not logged, since callers handle them
    // through constraintFailed().
    constraint = (rc & 0xFF) == SQLITE_CONSTRAINT;
    if (!constraint) logLine("sql step failed: %s", sqlite3_errmsg(h));
    return false;
}

void Stmt::reset() {
    if (st) sqlite3_reset(st);
}

// The column readers read the current row and are meant to be used only after row() has returned
// true.
int64_t Stmt::i64(int col) const { return sqlite3_column_int64(st, col); }

bool Stmt::isNull(int col) const { return sqlite3_column_type(st, col) == SQLITE_NULL; }

std::string Stmt::text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // The length comes from sqlite3_column_bytes, so embedded NUL bytes are kept. A NULL column
    // gives an empty string.
    return p ? std::string(p, size_t(sqlite3_column_bytes(st, col))) : std::string();
}

std::string Stmt::blob(int col) const {
    auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st, col))) : std::string();
}

int64_t changes(Db& db) { return sqlite3_changes64(db.h); }

int64_t lastInsertId(Db& db) { return sqlite3_last_insert_rowid(db.h); }

// BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout for it. If it
// fails, open stays false, commit returns false and the destructor does nothing.
Transaction::Transaction(Db& d) : db(d) {
    std::string error;
    open = exec(db, "BEGIN IMMEDIATE", error);
}

Transaction::~Transaction() {
    std::string error;
    if (open) exec(db, "ROLLBACK", error);
}

// open is cleared before COMMIT, so the destructor never sends a second ROLLBACK. A COMMIT that
// fails is rolled back here instead.
bool Transaction::commit() {
    std::string error;
    if (!open) return false;
    open = false;
    if (exec(db, "COMMIT", error)) return true;
    exec(db, "ROLLBACK", error);
    return false;
}
