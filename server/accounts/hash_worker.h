// Password hashing off the event loop: one worker thread takes jobs and posts each result
// back through an eventfd, so the completion runs on the loop thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct Loop;

struct HashJob {
    enum class Kind { Hash, Verify } kind = Kind::Hash;
    std::string password;  // wiped once used
    std::string encoded;   // the hash to verify against
    // Runs on the loop thread: `ok` is the verification result (or whether hashing worked),
    // `hash` the new hash for Kind::Hash.
    std::function<void(bool ok, const std::string& hash)> done;
    // Filled by the worker.
    bool ok = false;
    std::string hash;
};

struct HashWorker {
    size_t maxQueued = 64;
    int eventFd = -1;
    std::thread thread;
    std::mutex mu;
    std::condition_variable wake;
    std::deque<HashJob> jobs;
    std::deque<HashJob> finished;
    bool quit = false;

    HashWorker() = default;
    HashWorker(const HashWorker&) = delete;
    HashWorker& operator=(const HashWorker&) = delete;
    // Stops a thread still running, e.g. when the server gives up during start-up.
    ~HashWorker();
};

bool startHashWorker(HashWorker& w, Loop& loop, std::string& error);
// False (and the job dropped) when too many jobs wait.
bool submitHashJob(HashWorker& w, HashJob job);
// Stops the thread; jobs not yet completed are dropped without running `done`.
void stopHashWorker(HashWorker& w, Loop& loop);
