// Direct-message channels: one per pair of users.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/db.h"

struct DmRow {
    int64_t cid = 0, peer = 0, last = 0;
};

// The user's direct-message channels, each with the other user.
std::vector<DmRow> dmsOf(Db& db, int64_t uid);
// The channel between two users, if any.
std::optional<int64_t> dmBetween(Db& db, int64_t a, int64_t b);
// Creates the channel between two users; 0 on failure.
int64_t createDm(Db& db, int64_t a, int64_t b);
