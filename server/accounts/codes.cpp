/*
 * Stores one-time codes in the database only as SHA-256 hashes. Mailed codes are kept per account
 * and purpose, with an expiry and a count of wrong tries. checkCode deletes the code when it
 * matches, has expired or has had too many wrong tries. Recovery codes are issued as a batch of
 * random codes, each of which can be used once: useRecoveryCode deletes the matching row, so a
 * second use fails.
 */
#include "server/accounts/codes.h"

#include "server/accounts/validate.h"
#include "server/secrets.h"

namespace {

std::string recoveryKey(std::string_view code) {
    std::string out;
    for (char c : asciiLower(code))
        if (c != '-' && c != ' ') out += c;
    return sha256(out);
}

}  // namespace

std::string issueCode(Db& db, int64_t uid, std::string_view purpose, int64_t expires, std::string_view email) {
    // If randomBelow(900000) returns 0 to 899999, the code always has six digits, from 100000 to
    // 999999.
    std::string code = std::to_string(100000 + randomBelow(900000));
    Stmt q(db, "INSERT OR REPLACE INTO codes (uid, purpose, code_hash, email, expires, attempts) "
               "VALUES (?1, ?2, ?3, ?4, ?5, 0)");
    q.bind(1, uid).bind(2, purpose).bindBlob(3, sha256(code)).bind(4, email).bind(5, expires);
    // The attempts count restarts at 0 with each issued code. An empty string comes back when the
    // insert fails.
    return q.run() ? code : std::string();
}

CodeResult checkCode(Db& db, int64_t uid, std::string_view purpose, std::string_view code,
                     int64_t now, std::string* email) {
    Stmt q(db, "SELECT code_hash, email, expires, attempts FROM codes WHERE uid = ?1 AND purpose = ?2");
    q.bind(1, uid).bind(2, purpose);
    if (!q.row()) return CodeResult::None;
    const std::string hash = q.blob(0);
    const std::string stored = q.text(1);
    const int64_t expires = q.i64(2), attempts = q.i64(3);
    // The values are copied out and the statement is reset before deleteCodes or the UPDATE work
    // on the same table.
    q.reset();
    if (expires <= now) {
        deleteCodes(db, uid, purpose);
        return CodeResult::Expired;
    }
    // The typed code is trimmed and hashed, then compared to the stored hash without an early
    // exit.
    if (constantTimeEqual(sha256(trimmed(code)), hash)) {
        deleteCodes(db, uid, purpose);
        if (email) *email = stored;
        return CodeResult::Ok;
    }
    // The wrong try that reaches kMaxCodeAttempts deletes the code. If the limit were 5, the fifth
    // wrong try would return TooMany instead of Wrong.
    if (attempts + 1 >= kMaxCodeAttempts) {
        deleteCodes(db, uid, purpose);
        return CodeResult::TooMany;
    }
    Stmt bump(db, "UPDATE codes SET attempts = attempts + 1 WHERE uid = ?1 AND purpose = ?2");
    bump.bind(1, uid).bind(2, purpose).run();
    return CodeResult::Wrong;
}

void deleteCodes(Db& db, int64_t uid, std::string_view purpose) {
    Stmt q(db, "DELETE FROM codes WHERE uid = ?1 AND purpose = ?2");
    q.bind(1, uid).bind(2, purpose).run();
}

std::vector<std::string> newRecoveryCodes(Db& db, int64_t uid) {
    // The set has no i, l, o, 0 or 1.
    static constexpr char kChars[] = "abcdefghjkmnpqrstuvwxyz23456789";
    deleteRecoveryCodes(db, uid);
    std::vector<std::string> codes;
    while (codes.size() < size_t(kRecoveryCodeCount)) {
        std::string code;
        for (int i = 0; i < 10; ++i) {
            // The result has the form xxxxx-xxxxx. recoveryKey lowercases and drops dashes and
            // spaces, so a code typed in capitals or without the dash still matches.
            if (i == 5) code += '-';
            code += kChars[randomBelow(sizeof kChars - 1)];
        }
        Stmt q(db, "INSERT OR IGNORE INTO recovery_codes (uid, code_hash) VALUES (?1, ?2)");
        q.bind(1, uid).bindBlob(2, recoveryKey(code));
        if (!q.run()) return {};
        // A code whose hash is already stored is ignored, and another is drawn until
        // kRecoveryCodeCount new codes are in. A failed insert returns an empty list.
        if (changes(db) == 1) codes.push_back(code);
    }
    return codes;
}

bool useRecoveryCode(Db& db, int64_t uid, std::string_view code) {
    Stmt q(db, "DELETE FROM recovery_codes WHERE uid = ?1 AND code_hash = ?2");
    q.bind(1, uid).bindBlob(2, recoveryKey(code));
    // True only when exactly one row was deleted.
    return q.run() && changes(db) == 1;
}

void deleteRecoveryCodes(Db& db, int64_t uid) {
    Stmt q(db, "DELETE FROM recovery_codes WHERE uid = ?1");
    q.bind(1, uid).run();
}
