/*
 * Starts and stops the server-wide accounts state. startAccounts opens the database, gives each
 * rate limiter its window, makes a throwaway password hash, starts the hash worker and arms a
 * 30-second timer on the event loop; any failed step fills `error` and returns false. Each timer
 * tick runs housekeeping, which drops stale limiter entries, captchas, and expired tickets and
 * codes. stopAccounts undoes this setup.
 */
#include <cstdio>
#include <ctime>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "server/accounts/handlers.h"
#include "server/accounts/tokens.h"
#include "server/log.h"
#include "server/accounts/password_hash.h"
#include "server/secrets.h"
#include "server/server.h"

namespace {

constexpr int kHousekeepingSeconds = 30;

void housekeeping(Server& s) {
    // The timer descriptor stays readable until its expiration count is read, so the count is
    // drained here even though it is unused.
    uint64_t expirations;
    (void)!::read(s.accounts.timerFd, &expirations, sizeof expirations);
    // Rate limiters are pruned on the monotonic clock, while captchas and database rows carry Unix
    // times from std::time.
    const double now = monotonicSeconds();
    RateLimits& l = s.accounts.limits;
    for (RateLimiter* r : {&l.signinByAddr, &l.failByAccount, &l.registerByAddr, &l.mailByAddr,
                           &l.mailByAccount, &l.captchaByAddr, &l.checkByAddr, &l.inviteByAccount})
        ratePrune(*r, now);
    pruneCaptchas(s.accounts.captchas, int64_t(std::time(nullptr)));
    pruneExpired(s.accounts.db, int64_t(std::time(nullptr)));
}

}  // namespace

bool startAccounts(Server& s, std::string& error) {
    Accounts& a = s.accounts;
    const AccountOptions& o = s.opt.acct;
    if (!openDb(a.db, s.opt.dataDir + "/parlenza.db", error)) return false;
    a.mailDir = s.opt.dataDir + "/mail";
    // Windows are in seconds: 900 is fifteen minutes and 3600 is an hour. Both mail limiters take
    // the same limitMail count, one keyed by address and one by account.
    a.limits.signinByAddr = makeLimiter(o.limitSignin, 900);
    a.limits.failByAccount = makeLimiter(o.limitAccount, 900);
    a.limits.registerByAddr = makeLimiter(o.limitRegister, 3600);
    a.limits.mailByAddr = makeLimiter(o.limitMail, 3600);
    a.limits.mailByAccount = makeLimiter(o.limitMail, 3600);
    a.limits.captchaByAddr = makeLimiter(o.limitCaptcha, 60);
    a.limits.checkByAddr = makeLimiter(o.limitCheck, 60);
    a.limits.inviteByAccount = makeLimiter(o.limitInvite, 60);
    // A hash of random text that no one is given; startup stops here if hashing returns an empty
    // result.
    std::string dummy = toHex(randomBytes(16));
    a.dummyHash = hashPassword(dummy);
    if (a.dummyHash.empty()) {
        error = "password hashing does not work";
        return false;
    }
    if (!startHashWorker(a.hasher, s.loop, error)) return false;

    a.timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // The first expiry comes after 30 seconds and then one every 30 seconds.
    itimerspec every{{kHousekeepingSeconds, 0}, {kHousekeepingSeconds, 0}};
    if (a.timerFd < 0 || ::timerfd_settime(a.timerFd, 0, &every, nullptr) != 0 ||
        !s.loop.add(a.timerFd, EPOLLIN, [&s](uint32_t) { housekeeping(s); })) {
        error = "cannot set up the accounts timer";
        return false;
    }
    if (!o.captcha) {
        const char* warning = "WARNING: the robot check is OFF (--captcha off): any answer is accepted. "
                              "Use this for development and tests only.";
        std::printf("%s\n", warning);
        logLine("%s", warning);
    }
    return true;
}

void stopAccounts(Server& s) {
    Accounts& a = s.accounts;
    // The hash worker is stopped before closeDb because its completion callbacks, such as the one
    // in onPwReset, write to the database.
    stopHashWorker(a.hasher, s.loop);
    if (a.timerFd >= 0) {
        s.loop.remove(a.timerFd);
        ::close(a.timerFd);
        // Set to -1 so that a second stopAccounts skips the close.
        a.timerFd = -1;
    }
    closeDb(a.db);
}
