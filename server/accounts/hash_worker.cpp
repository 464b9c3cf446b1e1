/*
 * Runs password hashing and verification on one worker thread and hands the results back to the
 * event loop. submitHashJob queues a job under the mutex and wakes the thread; workerMain takes
 * one job at a time, computes outside the lock, wipes the password, moves the job to `finished`
 * and signals the eventfd. The loop's handler runFinished drains `finished` and calls each job's
 * `done` on the loop thread. The eventfd is registered before the thread starts; stopHashWorker
 * and the destructor set `quit` and join.
 */
#include "server/accounts/hash_worker.h"

#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "server/transport/loop.h"
#include "server/accounts/password_hash.h"
#include "server/secrets.h"

namespace {

void workerMain(HashWorker& w) {
    for (;;) {
        HashJob job;
        {
            std::unique_lock lock(w.mu);
            // Quit is checked before the queue, so jobs still waiting when it is set stay in
            // `jobs` and never run.
            w.wake.wait(lock, [&] { return w.quit || !w.jobs.empty(); });
            if (w.quit) return;
            job = std::move(w.jobs.front());
            w.jobs.pop_front();
        }
        if (job.kind == HashJob::Kind::Hash) {
            job.hash = hashPassword(job.password);
            job.ok = !job.hash.empty();
        } else {
            job.ok = verifyPassword(job.password, job.encoded);
        }
        wipe(job.password);
        {
            std::lock_guard lock(w.mu);
            w.finished.push_back(std::move(job));
        }
        // Each finished job adds one to the eventfd counter; a single read takes the whole sum, so
        // one wakeup may complete several jobs.
        uint64_t one = 1;
        (void)!::write(w.eventFd, &one, sizeof one);
    }
}

void runFinished(HashWorker& w) {
    uint64_t count;
    (void)!::read(w.eventFd, &count, sizeof count);
    std::deque<HashJob> done;
    {
        std::lock_guard lock(w.mu);
        done.swap(w.finished);
    }
    for (HashJob& job : done) job.done(job.ok, job.hash);
}

}  // namespace

HashWorker::~HashWorker() {
    {
        std::lock_guard lock(mu);
        quit = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
    // Jobs the thread never took still hold passwords, so they are wiped before the deque is
    // destroyed.
    for (HashJob& job : jobs) wipe(job.password);
    if (eventFd >= 0) ::close(eventFd);
}

bool startHashWorker(HashWorker& w, Loop& loop, std::string& error) {
    w.eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (w.eventFd < 0 || !loop.add(w.eventFd, EPOLLIN, [&w](uint32_t) { runFinished(w); })) {
        error = "cannot set up the password worker";
        return false;
    }
    w.thread = std::thread(workerMain, std::ref(w));
    return true;
}

bool submitHashJob(HashWorker& w, HashJob job) {
    {
        std::lock_guard lock(w.mu);
        // With maxQueued jobs waiting (64 by default), the new one is refused and its password
        // wiped here, since the caller handed it over by value.
        if (w.jobs.size() >= w.maxQueued) {
            wipe(job.password);
            return false;
        }
        w.jobs.push_back(std::move(job));
    }
    w.wake.notify_one();
    return true;
}

void stopHashWorker(HashWorker& w, Loop& loop) {
    {
        std::lock_guard lock(w.mu);
        w.quit = true;
    }
    w.wake.notify_one();
    if (w.thread.joinable()) w.thread.join();
    for (HashJob& job : w.jobs) wipe(job.password);
    w.jobs.clear();
    w.finished.clear();
    if (w.eventFd >= 0) {
        loop.remove(w.eventFd);
        ::close(w.eventFd);
        // Setting -1 keeps the destructor from closing the descriptor a second time.
        w.eventFd = -1;
    }
}
