// Fan-out of the real server: 1,000 signed-in members of one server, 100 messages a second
// into one channel (from 100 of them in turn) for a minute. Prints the time from each
// "msg_send" to each member's "msg" (p50, p99, largest) and the server's CPU time.
//   server_fanout_bench [SECONDS] [MEMBERS] [RATE]     (defaults 60, 1000, 100)
// PZ_FANOUT_SECONDS sets the duration when no SECONDS is given; other arguments are ignored. The accounts, the server and their sessions are written into a
// fresh database first, so no password is hashed and every member signs in with "resume".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/frame.h"
#include "net/pkt.h"
#include "server/accounts/tokens.h"
#include "server/community/guild_store.h"
#include "server/db.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 4;

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Setup {
    std::vector<std::string> tokens;  // by member
    int64_t cid = 0;
};

// Accounts u0 … u(n-1), one server owned by u0 with all of them as members, a session each.
bool fillDatabase(const std::string& path, int members, Setup& out) {
    Db db;
    std::string error;
    if (!openDb(db, path, error)) {
        std::fprintf(stderr, "database: %s\n", error.c_str());
        return false;
    }
    Transaction tx(db);
    const int64_t now = std::time(nullptr);
    for (int i = 0; i < members; ++i) {
        Stmt q(db, "INSERT INTO users (id, name, email, pw_hash, verified, created) VALUES (?1, ?2, ?3, 'none', 1, ?4)");
        char name[32], email[64];
        std::snprintf(name, sizeof name, "u%d", i);
        std::snprintf(email, sizeof email, "u%d@example.org", i);
        q.bind(1, int64_t(i + 1)).bind(2, name).bind(3, email);
        q.bind(4, now);
        if (!q.run()) return false;
        int64_t sessionId = 0;
        out.tokens.push_back(createSession(db, i + 1, now, sessionId));
    }
    if (!tx.commit()) return false;
    const int64_t gid = createGuild(db, 1, "Bench", now);
    if (!gid) return false;
    Transaction joins(db);
    Stmt m(db, "INSERT INTO members (gid, uid, joined) SELECT ?1, id, ?2 FROM users WHERE id != 1");
    m.bind(1, gid).bind(2, now);
    Stmt c(db, "SELECT id FROM channels WHERE gid = ?1 AND type = 'text'");
    c.bind(1, gid);
    if (!m.run() || !c.row()) return false;
    out.cid = c.i64(0);
    c.reset();
    return joins.commit();
}

struct ServerChild {
    pid_t pid = -1;
    int port = 0;
};

bool startServer(const std::string& dataDir, ServerChild& s) {
    std::vector<std::string> args = {PZ_SERVER_BIN, "--data", dataDir, "--bind", "127.0.0.1", "--port", "0",
                                     "--ws-port", "0", "--limit-messages", "0", "--limit-signin", "0",
                                     "--limit-account", "0", "--idle-timeout", "3600"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, (dataDir + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = ::posix_spawn(&s.pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) return false;
    std::string text;
    char buf[512];
    while (text.find("(packets") == std::string::npos) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    ::close(out[0]);
    const size_t at = text.find(" (packets");
    if (at == std::string::npos) return false;
    s.port = std::atoi(text.substr(text.rfind(':', at) + 1).c_str());
    return s.port > 0;
}

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// One member's connection, non-blocking once signed in.
struct Member {
    int fd = -1;
    SSL* ssl = nullptr;
    FrameReader reader;
    std::string out;  // bytes SSL_write could not take yet
};

bool writeAll(Member& m, const std::string& bytes) {
    m.out += bytes;
    while (!m.out.empty()) {
        const int n = SSL_write(m.ssl, m.out.data(), int(m.out.size()));
        if (n > 0) {
            m.out.erase(0, size_t(n));
            continue;
        }
        const int e = SSL_get_error(m.ssl, n);
        return e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ;
    }
    return true;
}

// Reads what is there; calls `onFrame` with each frame's body. False when the connection
// ended. A short read with nothing buffered (decrypted or not) ends the round without another
// read call; with read-ahead one receive usually takes every record that has arrived.
template <typename F>
bool readSome(Member& m, F&& onFrame) {
    char buf[16384];
    for (;;) {
        const int n = SSL_read(m.ssl, buf, sizeof buf);
        if (n <= 0) {
            const int e = SSL_get_error(m.ssl, n);
            return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
        }
        std::string_view in(buf, size_t(n));
        while (!in.empty()) {
            const auto r = m.reader.feed(in);
            if (r == FrameReader::Result::BadLength) return false;
            if (r == FrameReader::Result::Frame) onFrame(m.reader.body());
        }
        if (size_t(n) < sizeof buf && !SSL_has_pending(m.ssl)) return true;
    }
}

// The packet type of a frame body.
std::string_view frameType(std::string_view body) {
    if (body.empty() || size_t(uint8_t(body[0])) + 1 > body.size()) return {};
    return body.substr(1, uint8_t(body[0]));
}

// The value of `key` in a frame body's records, found by its encoded key (length byte and
// name) without decoding the packet; empty when absent.
std::string_view frameValue(std::string_view body, std::string_view key) {
    std::string encodedKey(1, char(key.size()));
    encodedKey += key;
    const size_t at = body.find(encodedKey);
    if (at == std::string_view::npos || at + encodedKey.size() + 4 > body.size()) return {};
    const uint32_t len = readBe32(reinterpret_cast<const unsigned char*>(body.data() + at + encodedKey.size()));
    const size_t from = at + encodedKey.size() + 4;
    return len <= body.size() - from ? body.substr(from, len) : std::string_view();
}

// Connects (blocking), then greets and resumes on the non-blocking socket.
bool signIn(SSL_CTX* ctx, int port, const std::string& token, Member& m) {
    m.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    int one = 1;
    ::setsockopt(m.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m.ssl = SSL_new(ctx);
    SSL_set_tlsext_host_name(m.ssl, "parlenza-app");
    SSL_set_fd(m.ssl, m.fd);
    if (SSL_connect(m.ssl) != 1) return false;
    ::fcntl(m.fd, F_SETFL, ::fcntl(m.fd, F_GETFL) | O_NONBLOCK);
    Pkt hello("hello");
    hello.set("client", "Parlenza/bench").set("ver", "9");
    Pkt resume("resume");
    resume.set("token", token);
    if (!writeAll(m, encodePkt(hello) + encodePkt(resume))) return false;
    bool ready = false, failed = false;
    while (!ready && !failed) {
        pollfd pf{m.fd, short(POLLIN | (m.out.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&pf, 1, 30000) <= 0) return false;
        if (!m.out.empty() && !writeAll(m, "")) return false;
        failed = !readSome(m, [&](std::string_view body) {
            if (frameType(body) == "ready") ready = true;
            if (frameType(body) == "error") failed = true;
        });
    }
    return ready;
}

// Reads whatever the first `count` members have been sent until none of them receives
// anything for `quietMs` (0: one pass over what is there). The sign-ins' presence changes
// are read away like this, so they do not queue in front of the measured messages.
void drain(std::vector<Member>& ms, size_t count, int quietMs) {
    std::vector<pollfd> fds;
    for (size_t i = 0; i < count; ++i) fds.push_back({ms[i].fd, POLLIN, 0});
    while (::poll(fds.data(), fds.size(), quietMs) > 0)
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents && !readSome(ms[i], [](std::string_view) {})) fds[i].fd = -1;
}

struct Shared {
    int64_t cid = 0;
    int members = 0, rate = 0, total = 0;
    int64_t startNs = 0;            // when message 0 is due
    std::atomic<bool> stop{false};
    std::atomic<long> lost{0};      // connections that ended
    std::mutex mu;
    std::vector<uint32_t> latencyUs;  // one per (message, receiver)
};

// A thread serving members [first, last): sends the messages due from its senders and
// times every "msg" that arrives. It waits with epoll, as polling all its sockets on every
// wake-up would cost the machine more than the reading itself.
void serve(Shared& sh, std::vector<Member>& ms, int first, int last, int senders) {
    std::vector<uint32_t> mine;
    mine.reserve(size_t(sh.total) * size_t(last - first) + 1024);
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (int i = first; i < last; ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = uint32_t(i);
        ::epoll_ctl(ep, EPOLL_CTL_ADD, ms[size_t(i)].fd, &ev);
    }
    // Asks for writability only while a member has output waiting (a sender, rarely).
    std::vector<bool> wantsOut(size_t(last - first), false);
    auto watch = [&](int i) {
        const bool want = !ms[size_t(i)].out.empty();
        if (want == wantsOut[size_t(i - first)]) return;
        wantsOut[size_t(i - first)] = want;
        epoll_event ev{};
        ev.events = want ? uint32_t(EPOLLIN | EPOLLOUT) : uint32_t(EPOLLIN);
        ev.data.u32 = uint32_t(i);
        ::epoll_ctl(ep, EPOLL_CTL_MOD, ms[size_t(i)].fd, &ev);
    };
    std::vector<epoll_event> events(256);
    int nextMsg = 0;  // the next message number this thread looks at
    const std::string cid = std::to_string(sh.cid);
    while (!sh.stop.load()) {
        const int64_t now = nowNs();
        // Message k is due at start + k / rate, from member k % senders.
        while (nextMsg < sh.total && sh.startNs + int64_t(nextMsg) * 1000000000 / sh.rate <= now) {
            const int sender = nextMsg % senders;
            if (sender >= first && sender < last) {
                Pkt p("msg_send");
                p.set("cid", cid).set("content", "b " + std::to_string(nextMsg) + " " + std::to_string(nowNs()));
                writeAll(ms[size_t(sender)], encodePkt(p));
                watch(sender);
            }
            ++nextMsg;
        }
        // Wake for the next message this thread sends, else on data (or after 50 ms).
        int timeoutMs = 50;
        for (int k = nextMsg; k < sh.total && k < nextMsg + senders; ++k)
            if (k % senders >= first && k % senders < last) {
                const int64_t due = sh.startNs + int64_t(k) * 1000000000 / sh.rate;
                timeoutMs = int(std::clamp<int64_t>((due - nowNs()) / 1000000, 0, 50));
                break;
            }
        const int n = ::epoll_wait(ep, events.data(), int(events.size()), timeoutMs);
        for (int e = 0; e < n; ++e) {
            const int i = int(events[size_t(e)].data.u32);
            Member& m = ms[size_t(i)];
            if (!m.out.empty()) writeAll(m, "");
            const bool alive = readSome(m, [&](std::string_view body) {
                if (frameType(body) != "msg") return;
                const std::string_view content = frameValue(body, "content");
                const size_t space = content.rfind(' ');
                if (content.substr(0, 2) != "b " || space == std::string_view::npos) return;
                const int64_t sentNs = toInt(content.substr(space + 1));
                mine.push_back(uint32_t(std::min<int64_t>((nowNs() - sentNs) / 1000, UINT32_MAX)));
            });
            if (!alive) {
                ++sh.lost;
                ::epoll_ctl(ep, EPOLL_CTL_DEL, m.fd, nullptr);
                continue;
            }
            watch(i);
        }
    }
    ::close(ep);
    std::lock_guard<std::mutex> lock(sh.mu);
    sh.latencyUs.insert(sh.latencyUs.end(), mine.begin(), mine.end());
}

double percentile(std::vector<uint32_t>& v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> nums;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] >= '0' && argv[i][0] <= '9') nums.push_back(std::atoi(argv[i]));
    const char* envSeconds = std::getenv("PZ_FANOUT_SECONDS");
    const int seconds = std::max(1, nums.size() > 0 ? nums[0] : envSeconds ? std::atoi(envSeconds) : 60);
    const int members = nums.size() > 1 ? std::max(2, nums[1]) : 1000;
    const int rate = nums.size() > 2 ? std::max(1, nums[2]) : 100;
    const int senders = std::min(members, 100);

    std::signal(SIGPIPE, SIG_IGN);
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur != RLIM_INFINITY && long(r.rlim_cur) < members + 64) {
        std::printf("server_fanout_bench: the open-file limit (%ld) is too low for %d members\n", long(r.rlim_cur),
                    members);
        return 1;
    }

    const auto dir = std::filesystem::temp_directory_path() / ("pz-fanout-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    Setup setup;
    if (!fillDatabase((dir / "data" / "parlenza.db").string(), members, setup)) {
        std::printf("server_fanout_bench: could not fill the database\n");
        return 1;
    }
    ServerChild server;
    if (!startServer((dir / "data").string(), server)) {
        std::printf("server_fanout_bench: the server did not start (log: %s)\n", (dir / "data.log").c_str());
        return 1;
    }

    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_read_ahead(ctx, 1);  // one receive per wake-up instead of one per record header and body
    const auto t0 = Clock::now();
    std::vector<Member> ms(static_cast<size_t>(members));
    for (int i = 0; i < members; ++i)
        if (!signIn(ctx, server.port, setup.tokens[size_t(i)], ms[size_t(i)])) {
            std::printf("server_fanout_bench: member %d could not sign in (log: %s)\n", i, (dir / "data.log").c_str());
            ::kill(server.pid, SIGKILL);
            return 1;
        } else if (i % 50 == 49) {
            drain(ms, size_t(i + 1), 0);
        }
    drain(ms, ms.size(), 1000);
    const double connectS = std::chrono::duration<double>(Clock::now() - t0).count();
    const double connectCpu = cpuSeconds(server.pid);

    Shared sh;
    sh.cid = setup.cid;
    sh.members = members;
    sh.rate = rate;
    sh.total = rate * seconds;
    sh.startNs = nowNs() + 500000000LL;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(serve, std::ref(sh), std::ref(ms), members * t / kThreads, members * (t + 1) / kThreads,
                             senders);
    std::this_thread::sleep_for(std::chrono::nanoseconds(sh.startNs - nowNs()));
    const double cpu0 = cpuSeconds(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu1 = cpuSeconds(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the last messages arrive
    sh.stop = true;
    for (auto& t : threads) t.join();

    auto& lat = sh.latencyUs;
    const size_t expected = size_t(sh.total) * size_t(members);
    std::printf("members %d, %d msg/s into one channel for %d s (%d messages; senders in turn: %d)\n", members, rate,
                seconds, sh.total, senders);
    std::printf("sign-in of all members: %.1f s (server CPU %.1f s)\n", connectS, connectCpu);
    std::printf("deliveries: %zu of %zu (%.2f %%), connections lost: %ld\n", lat.size(), expected,
                expected ? 100.0 * double(lat.size()) / double(expected) : 0.0, sh.lost.load());
    const double p50 = percentile(lat, 0.50), p99 = percentile(lat, 0.99), worst = percentile(lat, 1.0);
    std::printf("msg_send to each member's msg: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50, p99, worst);
    std::printf("server CPU during the run: %.2f s of %d s (%.1f %% of one core)\n", cpu1 - cpu0, seconds,
                100.0 * (cpu1 - cpu0) / seconds);

    for (Member& m : ms) {
        SSL_free(m.ssl);
        ::close(m.fd);
    }
    SSL_CTX_free(ctx);
    ::kill(server.pid, SIGTERM);
    int status = 0;
    ::waitpid(server.pid, &status, 0);
    std::filesystem::remove_all(dir);
    return 0;
}
