/*
 * Keeps uploaded files as files in the data folder's "files" folder plus their rows in the
 * database. startFiles creates the folder, sets up the hourly upload limiter, removes crash
 * leftovers and arms a one-second timerfd on the event loop that drives sweepFiles. Each sweep
 * drops overdue pending uploads and prunes the limiter. At most once a minute, or once per
 * lifetime when that is shorter, it deletes up to 200 pictures that nothing names. pictureAllowed
 * checks a picture change before it is stored, and pictureChanged marks the new file used and
 * deletes the replaced one after.
 */
#include "server/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "server/accounts/common.h"
#include "server/log.h"
#include "server/secrets.h"

namespace {

constexpr const char* kPartPrefix = ".part-";
// Unused files deleted per sweep, so one sweep never holds the loop for long.
constexpr int kSweepBatch = 200;

void onTimer(Server& s) {
    uint64_t expirations;
    (void)!::read(s.files.timerFd, &expirations, sizeof expirations);
    sweepFiles(s);
}

// Removes what a crash left in the folder: half-written files, and files whose row was never
// written. Names this server did not make are left alone.
void cleanFolder(Server& s) {
    DIR* d = ::opendir(s.files.dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // The rfind(..., 0) == 0 test checks for a prefix. Only ".part-" followed by a valid file
        // id counts, so ".", ".." and foreign names are left alone.
        if (name.rfind(kPartPrefix, 0) == 0 && isFileId(name.substr(std::strlen(kPartPrefix))))
            stale.push_back(name);
        else if (isFileId(name) && !fileById(s.accounts.db, name))
            stale.push_back(name);
    }
    ::closedir(d);
    // Unlinking waits until the directory is closed, so the folder is not changed while it is
    // being read.
    for (const std::string& name : stale) {
        ::unlink((s.files.dir + "/" + name).c_str());
        logLine("files: removed leftover %s", name.c_str());
    }
}

}  // namespace

// Requires exactly 32 characters from 0–9 and a–f; upper case is refused. An id that passes has no
// '/' or '.', so joining it to the folder gives a name directly inside it.
bool isFileId(std::string_view fid) {
    if (fid.size() != 32) return false;
    for (char ch : fid)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

std::string newFileId() { return toHex(randomBytes(16)); }

bool startFiles(Server& s, std::string& error) {
    Files& f = s.files;
    f.dir = s.opt.dataDir + "/files";
    // EEXIST is accepted, and a folder that already exists keeps its mode.
    if (::mkdir(f.dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + f.dir + ": " + std::strerror(errno);
        return false;
    }
    f.uploadsByAccount = makeLimiter(s.opt.files.limitUpload, 3600);
    cleanFolder(s);
    f.timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // Both the first expiry and the interval are 1 s, so the timer fires every second.
    itimerspec every{{1, 0}, {1, 0}};
    // The lambda holds s by reference. stopFiles removes the descriptor from the loop before it is
    // closed.
    if (f.timerFd < 0 || ::timerfd_settime(f.timerFd, 0, &every, nullptr) != 0 ||
        !s.loop.add(f.timerFd, EPOLLIN, [&s](uint32_t) { onTimer(s); })) {
        error = "cannot set up the files timer";
        return false;
    }
    return true;
}

void stopFiles(Server& s) {
    Files& f = s.files;
    if (f.timerFd >= 0) {
        s.loop.remove(f.timerFd);
        ::close(f.timerFd);
        f.timerFd = -1;
    }
    // Pending uploads have nothing on disk, so dropping them from the map is all that is needed.
    f.pending.clear();
}

std::optional<FileRow> fileById(Db& db, std::string_view fid) {
    // A malformed id returns nothing without touching the database.
    if (!isFileId(fid)) return std::nullopt;
    Stmt q(db, "SELECT fid, owner, kind, name, size, created, used FROM files WHERE fid = ?1");
    q.bind(1, fid);
    if (!q.row()) return std::nullopt;
    FileRow r;
    r.fid = q.text(0);
    r.owner = q.i64(1);
    r.kind = int(q.i64(2));
    r.name = q.text(3);
    r.size = q.i64(4);
    r.created = q.i64(5);
    r.used = q.i64(6);
    return r;
}

void deleteFile(Server& s, const std::string& fid) {
    if (!isFileId(fid)) return;
    const std::string path = s.files.dir + "/" + fid;
    // ENOENT counts as already deleted, so a row whose file is gone still has its row removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        logLine("files: cannot delete %s: %s", fid.c_str(), std::strerror(errno));
        return;  // the row stays, so a later sweep tries again
    }
    Stmt q(s.accounts.db, "DELETE FROM files WHERE fid = ?1");
    q.bind(1, fid);
    q.run();
}

void sweepFiles(Server& s) {
    Files& f = s.files;
    const double now = monotonicSeconds();
    for (auto it = f.pending.begin(); it != f.pending.end();)
        it = now - it->second.started >= s.opt.files.uploadTimeout ? f.pending.erase(it) : std::next(it);
    ratePrune(f.uploadsByAccount, now);

    // Unused pictures: never named by a user or a server (not yet, or no more, when the
    // account or server went) for the lifetime. Attachments are not pictures and stay.
    const int lifetime = s.opt.files.unusedLifetime;
    // The timer fires every second, but this part runs only every min(60, lifetime) seconds.
    // Example: a lifetime of 30 sweeps every 30 s, and the default of 86400 sweeps every 60 s.
    if (now - f.lastSweep < std::min(60, lifetime)) return;
    f.lastSweep = now;
    std::vector<std::string> gone;
    {
        // Kinds 1–3 are avatar, icon and banner. Because used is 0 until first use, max(created,
        // used) is the creation time for a file never used. Example: at 1000000 with a lifetime of
        // 86400, files idle since 913600 or earlier qualify. The enclosing block ends the read
        // before deleteFile writes on the same connection.
        Stmt q(s.accounts.db,
               "SELECT fid FROM files WHERE kind IN (1, 2, 3) AND max(created, used) <= ?1 "
               "AND NOT EXISTS (SELECT 1 FROM users WHERE avatar = files.fid) "
               "AND NOT EXISTS (SELECT 1 FROM users WHERE banner_image = files.fid) "
               "AND NOT EXISTS (SELECT 1 FROM guilds WHERE icon = files.fid) LIMIT ?2");
        q.bind(1, nowSeconds() - lifetime).bind(2, int64_t(kSweepBatch));
        while (q.row()) gone.push_back(q.text(0));
    }
    for (const std::string& fid : gone) deleteFile(s, fid);
    if (!gone.empty()) logLine("files: deleted %zu unused", gone.size());
}

bool pictureAllowed(Db& db, int64_t uid, int kind, const std::string& fid, const std::string& current) {
    // Removing a picture or keeping the same one is allowed without a database lookup.
    if (fid.empty() || fid == current) return true;
    auto row = fileById(db, fid);
    // Because used must be 0, a file that was ever used as a picture cannot be named again.
    return row && row->owner == uid && row->kind == kind && row->used == 0;
}

void pictureChanged(Server& s, const std::string& before, const std::string& after) {
    if (before == after) return;
    if (!after.empty()) {
        // The used = 0 condition keeps the time of the first use.
        Stmt q(s.accounts.db, "UPDATE files SET used = ?1 WHERE fid = ?2 AND used = 0");
        q.bind(1, nowSeconds()).bind(2, after);
        q.run();
    }
    // The replaced file and its row are deleted at once, not left for the sweep.
    if (!before.empty()) deleteFile(s, before);
}
