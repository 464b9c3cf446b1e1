/*
 * Spawns the server binary as a child with stdout on a pipe and stderr appended to a log file
 * named after the data folder. It then reads stdout until the packet port's line appears and
 * parses the fingerprint and port numbers from what it read. stop signals the child and reaps it
 * within ten seconds, falling back to SIGKILL, and the destructor does the same with SIGKILL.
 * runServerBinary runs the binary to completion with both of its output streams captured together.
 */
#include "tests/support/server_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers point into the strings of `args`, so they are valid only while `args` lives
// unchanged. posix_spawn needs the nullptr terminator.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> v;
    for (auto& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

// Polls every 10 ms, so a time-out of 10000 allows about 1001 checks. Returns the exit code, or -1
// for death by a signal or a waitpid error. On time-out it kills the child and reaps it with a
// blocking wait, so no zombie remains.
int waitExit(pid_t pid, int timeoutMs) {
    int status = 0;
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

bool ServerProcess::start(const std::string& dataDir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {PZ_SERVER_BIN, "--data", dataDir, "--bind", "127.0.0.1",
                                     "--port", "0", "--ws-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    logPath = dataDir + ".log";

    int out[2];
    // O_CLOEXEC keeps both ends out of the child. Only the dup2 onto fd 1 survives exec, because a
    // dup2 target does not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    auto argv = argvOf(args);
    int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        pid = -1;
        return false;
    }

    // Read stdout until the packet port's line, which the server prints last (or the child
    // ends). ASan start-up can be slow.
    std::string text;
    // One 30-second budget is shared by every poll below.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until "(packets" has appeared and is followed by a newline, so the whole line has been
    // read.
    while (text.find("(packets") == std::string::npos ||
           text.find('\n', text.find("(packets")) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p{out[0], POLLIN, 0};
        // Stops on a spent deadline, a poll time-out or a poll error.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) break;
        char buf[512];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    ::close(out[0]);  // later stdout writes go nowhere; the server ignores SIGPIPE
    stdoutText = text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "fingerprint " is 12 characters, so the rest of the line is the value.
        if (line.rfind("fingerprint ", 0) == 0) fingerprint = line.substr(12);
        if (line.rfind("listening on ", 0) == 0) {
            auto colon = line.rfind(':', line.find(' ', 13));
            const int p = std::atoi(line.c_str() + colon + 1);
            if (line.find("(packets") != std::string::npos) port = p;
            if (line.find("web route") != std::string::npos) wsPort = p;
        }
    }
    // `port` stays 0 when the packet line never arrived, whether by time-out or because the child
    // ended, so the child is killed and start fails.
    if (port <= 0) {
        stop(SIGKILL);
        return false;
    }
    return true;
}

int ServerProcess::stop(int sig) {
    // A pid of -1 means stopped already, which makes the destructor's call after an explicit stop
    // a no-op.
    if (pid <= 0) return -1;
    ::kill(pid, sig);
    int rc = waitExit(pid, 10000);
    pid = -1;
    return rc;
}

std::string ServerProcess::log() const {
    std::ifstream f(logPath);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

ServerProcess::~ServerProcess() { stop(SIGKILL); }

// Both stdout and stderr go into one pipe. Reading stops at end-of-file, which comes once every
// holder of the write end has closed it, and then the child is reaped.
int runServerBinary(const std::vector<std::string>& extra, std::string& output) {
    std::vector<std::string> args = {PZ_SERVER_BIN};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    auto argv = argvOf(args);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return -1;
    }
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) output.append(buf, size_t(n));
    ::close(out[0]);
    return waitExit(pid, 10000);
}
