/*
 * Reads and writes the users table. Every read uses the kColumns list and decodes rows with
 * readUser, which depends on that list's order. Single lookups take the first matching row, and
 * usersByIds takes all of them. Writes report whether the statement ran; setTotpStep also needs
 * one changed row, and insertUser sorts a constraint failure into name taken or e-mail taken.
 */
#include "server/accounts/users.h"

namespace {

constexpr const char* kColumns =
    "SELECT id, name, email, phone, pw_hash, verified, totp_secret, totp_pending, totp_step, display, "
    "status, custom, bio, pronouns, avatar, banner_image, banner, banner_color, earned, hidden_badges, "
    "founder, created FROM users ";

// The column indexes follow kColumns position by position, so adding or moving a column means
// changing both. This returns nothing when there is no further row, which ends the loop in
// usersByIds.
std::optional<User> readUser(Stmt& q) {
    if (!q.row()) return std::nullopt;
    User u;
    u.id = q.i64(0);
    u.name = q.text(1);
    u.email = q.text(2);
    u.phone = q.text(3);
    u.pwHash = q.text(4);
    u.verified = q.i64(5) != 0;
    u.totpSecret = q.text(6);
    u.totpPending = q.text(7);
    u.totpStep = q.i64(8);
    u.display = q.text(9);
    u.status = q.text(10);
    u.custom = q.text(11);
    u.bio = q.text(12);
    u.pronouns = q.text(13);
    u.avatar = q.text(14);
    u.bannerImage = q.text(15);
    u.banner = q.i64(16);
    // A NULL banner_color leaves bannerColor empty rather than 0.
    if (!q.isNull(17)) u.bannerColor = q.i64(17);
    u.earned = q.i64(18);
    u.hiddenBadges = q.i64(19);
    u.founder = q.i64(20) != 0;
    u.created = q.i64(21);
    return u;
}

// `where` is appended after the column list and must refer to the value as ?1.
std::optional<User> userWhere(Db& db, const char* where, std::string_view value) {
    const std::string sql = std::string(kColumns) + where;
    Stmt q(db, sql.c_str());
    q.bind(1, value);
    return readUser(q);
}

// Every sql passed in must take the value as ?1 and the uid as ?2.
bool update(Db& db, const char* sql, int64_t uid, std::string_view value) {
    Stmt q(db, sql);
    q.bind(1, value).bind(2, uid);
    return q.run();
}

}  // namespace

std::optional<User> userById(Db& db, int64_t id) {
    const std::string sql = std::string(kColumns) + "WHERE id = ?1";
    Stmt q(db, sql.c_str());
    q.bind(1, id);
    return readUser(q);
}

std::vector<User> usersByIds(Db& db, const std::vector<int64_t>& ids) {
    // One statement for all of them: a statement per id pays a read transaction (and its
    // file locks) each time, which a snapshot of a large server repeats a thousand times.
    std::string list = "[";
    // A comma goes before every id except the first, since the size is 1 right after "[". The ids
    // {3, 7} give "[3,7]", and an empty vector gives "[]" and no rows.
    for (int64_t id : ids) list.append(list.size() > 1 ? "," : "").append(std::to_string(id));
    list += "]";
    // json_each turns the array into rows. Ids that repeat yield one user, and ids with no account
    // yield none; results come by ascending id, not in the order of ids.
    const std::string sql = std::string(kColumns) + "WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY id";
    Stmt q(db, sql.c_str());
    q.bind(1, list);
    std::vector<User> out;
    out.reserve(ids.size());
    while (auto u = readUser(q)) out.push_back(std::move(*u));
    return out;
}

std::optional<User> userByName(Db& db, std::string_view name) { return userWhere(db, "WHERE name = ?1", name); }

std::optional<User> userByEmail(Db& db, std::string_view email) { return userWhere(db, "WHERE email = ?1", email); }

std::optional<User> userByLogin(Db& db, std::string_view id) {
    return id.find('@') != std::string_view::npos ? userByEmail(db, id) : userByName(db, id);
}

NewUserResult insertUser(Db& db, const std::string& name, const std::string& email,
                         const std::string& phone, const std::string& pwHash, int64_t now, int64_t& id) {
    Stmt q(db, "INSERT INTO users (name, email, phone, pw_hash, created) VALUES (?1, ?2, ?3, ?4, ?5)");
    q.bind(1, name).bind(2, email).bind(3, phone).bind(4, pwHash).bind(5, now);
    if (q.run()) {
        id = lastInsertId(db);
        return NewUserResult::Ok;
    }
    if (!q.constraintFailed()) return NewUserResult::Failed;
    // A name already present means NameTaken, even when the e-mail is taken too; any other
    // constraint failure is reported as EmailTaken.
    return userByName(db, name) ? NewUserResult::NameTaken : NewUserResult::EmailTaken;
}

bool setPasswordHash(Db& db, int64_t uid, const std::string& hash) {
    return update(db, "UPDATE users SET pw_hash = ?1 WHERE id = ?2", uid, hash);
}

bool setVerified(Db& db, int64_t uid) {
    Stmt q(db, "UPDATE users SET verified = 1 WHERE id = ?1");
    q.bind(1, uid);
    return q.run();
}

bool setEmail(Db& db, int64_t uid, const std::string& email) {
    return update(db, "UPDATE users SET email = ?1 WHERE id = ?2", uid, email);
}

bool setTotpPending(Db& db, int64_t uid, const std::string& secret) {
    return update(db, "UPDATE users SET totp_pending = ?1 WHERE id = ?2", uid, secret);
}

bool setTotpSecret(Db& db, int64_t uid, const std::string& secret, int64_t step) {
    Stmt q(db, "UPDATE users SET totp_secret = ?1, totp_pending = '', totp_step = ?2 WHERE id = ?3");
    q.bind(1, secret).bind(2, step).bind(3, uid);
    return q.run();
}

bool setTotpStep(Db& db, int64_t uid, int64_t step) {
    // The step only moves forward, and changes is 1 only when the stored step was lower. With 40
    // stored, 39 or 40 returns false and 41 returns true; an unknown uid also returns false.
    Stmt q(db, "UPDATE users SET totp_step = ?1 WHERE id = ?2 AND totp_step < ?1");
    q.bind(1, step).bind(2, uid);
    return q.run() && changes(db) == 1;
}
