// What the file part keeps between packets: uploads waiting for their data, the hourly
// upload limit and the sweep timer. Finished files live in the data folder and the database.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/ratelimit.h"

// An upload that was announced and has not received its data yet. Nothing is stored for it
// until the data arrives whole.
struct PendingUpload {
    int64_t owner = 0;
    int kind = 0;
    std::string name;
    int64_t size = 0;
    double started = 0;  // monotonic seconds
};

struct Files {
    std::string dir;  // the data folder's "files" folder
    std::unordered_map<std::string, PendingUpload> pending;  // by fid
    RateLimiter uploadsByAccount;
    int timerFd = -1;
    double lastSweep = 0;  // monotonic seconds of the last sweep of unused files
};
