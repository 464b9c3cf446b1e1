// What the accounts part keeps: per connection (who is signed in) and for the whole server
// (database, password worker, robot checks, rate limits).
#pragma once

#include <cstdint>
#include <string>

#include "server/accounts/captcha.h"
#include "server/db.h"
#include "server/accounts/hash_worker.h"
#include "server/ratelimit.h"

struct ConnAuth {
    int64_t uid = 0;        // 0 while signed out
    int64_t sessionId = 0;  // the sessions row this connection signed in with
    bool busy = false;      // a password job for this connection is running
};

struct RateLimits {
    RateLimiter signinByAddr, failByAccount, registerByAddr, mailByAddr, mailByAccount,
        captchaByAddr, checkByAddr, inviteByAccount;
};

struct Accounts {
    Db db;
    HashWorker hasher;
    CaptchaStore captchas;
    RateLimits limits;
    std::string mailDir;
    std::string dummyHash;  // verified against when no account matches, so timing says nothing
    int timerFd = -1;
};
