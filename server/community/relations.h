// Friendships, requests and blocks as stored: one row per side, each as that side sees it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "server/db.h"

// other user → state ("friend", "incoming", "outgoing", "blocked") as `uid` sees it.
std::map<int64_t, std::string> relationsOf(Db& db, int64_t uid);
// The state as `uid` sees `other`; empty when there is none.
std::string relationState(Db& db, int64_t uid, int64_t other);
bool setRelation(Db& db, int64_t uid, int64_t other, const std::string& state);
bool deleteRelation(Db& db, int64_t uid, int64_t other);
// Either side has blocked the other.
bool blockedEitherWay(Db& db, int64_t a, int64_t b);
int64_t relationCount(Db& db, int64_t uid);
