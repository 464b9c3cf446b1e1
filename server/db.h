// The server's SQLite database: one file in the data folder, WAL journal, a schema brought
// up to date by numbered migrations at start, and prepared statements only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct Db {
    sqlite3* h = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();
};

// Migration i (0-based) takes the schema from version i to i + 1; the version is kept in
// PRAGMA user_version. New tables and columns are added by appending to the list, never by
// changing an entry that has shipped.
const std::vector<const char*>& schemaMigrations();

// Opens (creating when missing, owner-only) and migrates. False with `error` on failure,
// including a database newer than this server knows.
bool openDb(Db& db, const std::string& path, std::string& error);
void closeDb(Db& db);
int schemaVersion(Db& db);

// One prepared statement. Parameters are bound by position (1-based); bytes bound as text
// or blob are copied, so temporaries are fine.
struct Stmt {
    Stmt(Db& db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, int64_t v);
    Stmt& bind(int i, std::string_view text);
    Stmt& bind(int i, const char* text) { return bind(i, std::string_view(text)); }
    Stmt& bindBlob(int i, std::string_view bytes);
    Stmt& bindNull(int i);

    // Next row: true when there is one. Errors are logged and end the rows.
    bool row();
    // Runs a statement that returns no rows. False on error; constraintFailed() tells a
    // UNIQUE or foreign-key refusal apart from other errors.
    bool run();
    bool constraintFailed() const { return constraint; }
    // Ends the rows early. An unfinished read keeps the connection's implicit transaction
    // open, so call this before writing while the statement is still alive.
    void reset();

    int64_t i64(int col) const;
    bool isNull(int col) const;
    std::string text(int col) const;
    std::string blob(int col) const;

    sqlite3_stmt* st = nullptr;
    sqlite3* h = nullptr;
    bool constraint = false;
};

// Rows changed by the last statement.
int64_t changes(Db& db);
int64_t lastInsertId(Db& db);

// A transaction that rolls back unless committed.
struct Transaction {
    explicit Transaction(Db& db);
    ~Transaction();
    bool commit();
    Db& db;
    bool open = false;
};
