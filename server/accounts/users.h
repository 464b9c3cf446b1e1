// Accounts in the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/db.h"

struct User {
    int64_t id = 0;
    std::string name, email, phone, pwHash;
    bool verified = false;
    std::string totpSecret, totpPending;
    int64_t totpStep = 0;
    std::string display, status, custom, bio, pronouns, avatar, bannerImage;
    int64_t banner = 0;
    std::optional<int64_t> bannerColor;
    int64_t earned = 0, hiddenBadges = 0;
    bool founder = false;
    int64_t created = 0;

    bool twoFactor() const { return !totpSecret.empty(); }
};

std::optional<User> userById(Db& db, int64_t id);
// The users of `ids` that exist, by ascending id.
std::vector<User> usersByIds(Db& db, const std::vector<int64_t>& ids);
// Names and e-mail addresses match ignoring ASCII case.
std::optional<User> userByName(Db& db, std::string_view name);
std::optional<User> userByEmail(Db& db, std::string_view email);
// An id with "@" is an e-mail address, otherwise a username.
std::optional<User> userByLogin(Db& db, std::string_view id);

enum class NewUserResult { Ok, NameTaken, EmailTaken, Failed };
NewUserResult insertUser(Db& db, const std::string& name, const std::string& email,
                         const std::string& phone, const std::string& pwHash, int64_t now, int64_t& id);

bool setPasswordHash(Db& db, int64_t uid, const std::string& hash);
bool setVerified(Db& db, int64_t uid);
// False when another account has the address (or on error).
bool setEmail(Db& db, int64_t uid, const std::string& email);
bool setTotpPending(Db& db, int64_t uid, const std::string& secret);
// Turns two-factor on with the pending secret (or off with an empty one).
bool setTotpSecret(Db& db, int64_t uid, const std::string& secret, int64_t step);
bool setTotpStep(Db& db, int64_t uid, int64_t step);
