// Runs the real parlenza-server as a child process on loopback for a test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;         // packet port
    int wsPort = 0;       // web route port: the same as `port` when shared, 0 when off
    std::string fingerprint;
    std::string logPath;  // the server's stderr
    std::string stdoutText;

    // Starts the server with `--data dataDir --bind 127.0.0.1 --port 0 --ws-port 0` plus `extra`
    // (later arguments win, so `{"--ws-port", "any"}` opens the web route on a free port) and
    // waits for its "listening on" lines. False when it exits or stays silent.
    bool start(const std::string& dataDir, const std::vector<std::string>& extra = {});
    // Sends `sig` and waits; returns the exit code, or -1 when it did not exit normally.
    int stop(int sig = 15);
    std::string log() const;
    ~ServerProcess();
};

// Runs the server binary with `args` to completion; returns the exit code and its output.
int runServerBinary(const std::vector<std::string>& args, std::string& output);
