#include "net/net.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <thread>

#include "base/data_dir.h"
#include "base/files.h"
#include "base/stack_trim.h"
#include "base/startup_trace.h"
#include "net/fingerprint.h"
#include "net/frame.h"
#include "net/net_internal.h"
#include "net/pins.h"
#include "net/post.h"
#include "net/route.h"
#include "net/seed_source.h"

#ifndef PZ_DEFAULT_SERVER_HOST
#define PZ_DEFAULT_SERVER_HOST "localhost"  // a deployment setting
#endif

std::function<bool(const Pkt&)> Net::packetFilter;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

const char* const kLost = "Connection lost. Reconnecting...";
const char* const kChanged =
    "SECURITY WARNING: the server's identity changed. This can mean someone is intercepting the "
    "connection. Not connecting.";
const char* const kNotTrusted = "You didn't trust the server, so Parlenza didn't connect.";
const char* const kNoCertificate = "Secure connection failed (the server sent no certificate). Retrying...";
const char* const kServerName = "parlenza-app";

struct NetData {
    Net::Timing timing;
    std::string host = PZ_DEFAULT_SERVER_HOST;
    int port = kDefaultPort;
    std::atomic<void*> window{nullptr};

    std::atomic<int> state{Offline};
    std::atomic<int> connections{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> hold{false};
    std::atomic<int64_t> queued{0};
    std::atomic<int64_t> frameCapacity{0};

    std::mutex statusLock;
    std::string status;

    std::mutex queueLock;
    std::deque<std::string> normal, bulk;

    std::mutex inLock;
    std::deque<Pkt> incoming;

    std::mutex trustLock;
    std::condition_variable trustCv;
    int trustDecision = 0;
    std::string pendingFingerprint;

    std::mutex retryLock;
    std::condition_variable retryCv;
    bool retryNow = false;

    SockT wakeRecv = kBadSock, wakeSend = kBadSock;
    sockaddr_in wakeAddr{};
    SSL_CTX* mainCtx = nullptr;
    std::thread thread;
    int route = kRouteNone;  // only the network thread touches it
};

NetData N;

int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<Ms>(Clock::now() - t).count();
}

void post(unsigned msg) { netPost(N.window.load(), msg); }

void setState(NetState s) {
    N.state = s;
    post(WM_NET_STATE);
}

void setStatus(const std::string& text) {
    std::lock_guard lk(N.statusLock);
    N.status = text;
}

void clearQueues() {
    std::lock_guard lk(N.queueLock);
    N.normal.clear();
    N.bulk.clear();
    N.queued = 0;
}

bool queuesEmpty() {
    std::lock_guard lk(N.queueLock);
    return N.normal.empty() && N.bulk.empty();
}

void wake() {
    const char one = 1;
    ::sendto(N.wakeSend, &one, 1, 0, reinterpret_cast<const sockaddr*>(&N.wakeAddr), sizeof N.wakeAddr);
}

void enqueue(const Pkt& p, bool bulk) {
    if (N.state != Connected) return;  // nothing is buffered while offline
    std::string frame = encodePkt(p);
    N.queued += int64_t(frame.size());
    {
        std::lock_guard lk(N.queueLock);
        (bulk ? N.bulk : N.normal).push_back(std::move(frame));
    }
    wake();
}

std::filesystem::path routeFile() { return dataDir() / "route.txt"; }
std::filesystem::path pinFile() { return dataDir() / "known_server.txt"; }

// Bytes handled per direction before the loop turns to the other one.
constexpr size_t kReadBudget = 256 * 1024;
constexpr size_t kWriteBudget = 256 * 1024;

struct Link {
    SockT sock = kBadSock;
    SSL* ssl = nullptr;
    FrameReader reader;           // a partial incoming frame waits here for the next read
    std::string out;              // the frame being written, from `outDone` on
    size_t outDone = 0;
    bool readWantsWrite = false;  // TLS must send before it can read on
    bool writeBlocked = false;    // the last write waits for `writeWait`
    Net::IoWait writeWait = Net::IoWait::Write;

    bool writing() const { return outDone < out.size(); }
    void close() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (sock != kBadSock) sockClose(sock);
        ssl = nullptr;
        sock = kBadSock;
        ERR_clear_error();
    }
};

bool openRoute(Link& link, std::string& error) {
    const Net::Timing& t = N.timing;
    const auto candidates = routeCandidates(N.route, N.port, t.fallbackPort);
    std::string details;
    bool tlsFailed = false;
    auto addDetail = [&](int c, const std::string& why) {
        if (!details.empty()) details += ", ";
        details += routeLabel(c) + ": " + why;
    };
    for (size_t i = 0; i < candidates.size() && !N.stop; ++i) {
        const int c = candidates[i];
        std::string why;
        SockT s = c == kRouteWeb ? Net::wsBridge(why)
                                 : Net::tcpConnect(N.host, c, i + 1 == candidates.size() ? t.connectLastMs : t.connectMs, why);
        if (s == kBadSock) {
            if (why == Net::kCantResolve) {
                error = Net::kCantResolve;
                return false;
            }
            addDetail(c, c == kRouteWeb ? why : "no answer");
            continue;
        }
        sockSetBlocking(s, false);  // from here on every wait is a poll that sees a stop
        sockNoDelay(s);
        ERR_clear_error();
        SSL* ssl = SSL_new(N.mainCtx);
        SSL_set_fd(ssl, int(s));
        SSL_set_tlsext_host_name(ssl, kServerName);
        Net::tlsNonBlocking(ssl);
        if (Net::tlsHandshake(ssl, s, t.socketTimeoutMs)) {
            if (c != N.route) {
                writeFileAtomic(routeFile(), routeText(c));
                N.route = c;
            }
            link.sock = s;
            link.ssl = ssl;
            return true;
        }
        addDetail(c, Net::tlsFailureReason());
        SSL_free(ssl);
        sockClose(s);
        ERR_clear_error();
        tlsFailed = true;
    }
    error = tlsFailed ? "Secure connection failed (" + details + "). Retrying..." : Net::kCantReach;
    return false;
}

void savePin(const std::string& fingerprint) {
    std::string file;
    readFile(pinFile(), file);
    writeFileAtomic(pinFile(), pinSave(file, N.host, N.port, fingerprint));
}

// Trust on first use; false (with the status set) when the connection must not go on.
bool checkIdentity(Link& link) {
    X509* cert = SSL_get1_peer_certificate(link.ssl);
    const std::string fp = certFingerprint(cert);
    X509_free(cert);
    if (fp.empty()) {  // nothing to compare: never offered for trust
        setStatus(kNoCertificate);
        return false;
    }
    std::string file;
    readFile(pinFile(), file);
    const std::string stored = pinLookup(file, N.host, N.port);
    if (!stored.empty()) {
        if (stored == fp) return true;
        N.hold = true;
        setStatus(kChanged);
        return false;
    }
    if (pinKnown(file, fp)) {
        savePin(fp);
        return true;
    }
    {
        std::lock_guard lk(N.trustLock);
        N.trustDecision = -1;
        N.pendingFingerprint = fp;
    }
    post(WM_NET_TRUST);
    int decision;
    {
        std::unique_lock lk(N.trustLock);
        N.trustCv.wait(lk, [] { return N.trustDecision != -1 || N.stop; });
        decision = N.trustDecision;
    }
    if (decision == 1 && !N.stop) {
        savePin(fp);
        return true;
    }
    N.hold = true;
    setStatus(kNotTrusted);
    return false;
}

void drainWake() {
    char buf[64];
    while (::recv(N.wakeRecv, buf, sizeof buf, 0) > 0) {
    }
}

bool socketReadableNow(SockT s) {
    PollFd p{};
    p.fd = s;
    p.events = POLLRDNORM;
    return sockPoll(&p, 1, 0) > 0 && (p.revents & (POLLRDNORM | POLLHUP | POLLERR));
}

// Hands a whole frame on; false for a body that is no packet.
bool deliver(std::string_view body, bool& posted) {
    auto p = decodePkt(body);
    if (!p) return false;
    if (Net::packetFilter && Net::packetFilter(*p)) return true;
    {
        std::lock_guard lk(N.inLock);
        N.incoming.push_back(std::move(*p));
    }
    posted = true;
    return true;
}

// Reads what TLS has now (never waiting), completing frames as their bytes arrive. False when
// the stream ended or broke a frame rule. `more` is set when bytes may still be waiting.
bool readAvailable(Link& link, Clock::time_point& lastRecv, bool& more) {
    char buf[16384];
    bool posted = false, ok = true;
    size_t got = 0;
    link.readWantsWrite = false;
    more = false;
    while (ok) {
        if (got >= kReadBudget) {
            more = true;
            break;
        }
        const int n = SSL_read(link.ssl, buf, int(sizeof buf));
        if (n <= 0) {
            const Net::IoWait dir = Net::tlsWaitFor(link.ssl, n);
            if (dir == Net::IoWait::Write) link.readWantsWrite = true;
            ok = dir != Net::IoWait::Failed;
            break;
        }
        got += size_t(n);
        lastRecv = Clock::now();
        std::string_view in(buf, size_t(n));
        while (ok && !in.empty()) {
            const auto r = link.reader.feed(in);
            if (r == FrameReader::Result::BadLength) ok = false;
            else if (r == FrameReader::Result::Frame) ok = deliver(link.reader.body(), posted);
        }
    }
    N.frameCapacity = int64_t(link.reader.capacity());
    if (posted) post(WM_NET_PACKETS);
    return ok;
}

// Takes the next queued frame, normal before bulk; false when both queues are empty.
bool takeQueued(std::string& frame) {
    std::lock_guard lk(N.queueLock);
    auto& q = !N.normal.empty() ? N.normal : N.bulk;
    if (q.empty()) return false;
    frame = std::move(q.front());
    q.pop_front();
    N.queued -= int64_t(frame.size());
    return true;
}

// Writes queued frames in record-sized pieces until the queues are empty, TLS must wait, the
// budget is spent or input is waiting (reading comes first). False when the write failed.
bool sendQueued(Link& link, Clock::time_point& lastSend) {
    link.writeBlocked = false;
    size_t sent = 0;
    while (sent < kWriteBudget) {
        if (!link.writing()) {
            link.out.clear();
            link.outDone = 0;
            if (!takeQueued(link.out)) return true;
        }
        const size_t piece = std::min(link.out.size() - link.outDone, Net::kTlsPiece);
        const int n = SSL_write(link.ssl, link.out.data() + link.outDone, int(piece));
        if (n <= 0) {
            const Net::IoWait dir = Net::tlsWaitFor(link.ssl, n);
            if (dir == Net::IoWait::Failed) return false;
            link.writeBlocked = true;
            link.writeWait = dir;
            return true;
        }
        link.outDone += size_t(n);
        sent += size_t(n);
        lastSend = Clock::now();
        if (socketReadableNow(link.sock)) return true;
    }
    return true;
}

void runConnection() {
    clearQueues();
    Link link;
    std::string error;
    if (!openRoute(link, error)) {
        setStatus(error);
        return;
    }
    if (!checkIdentity(link)) {
        link.close();
        return;
    }
    setStatus("");
    ++N.connections;
    setState(Connected);

    const Net::Timing& t = N.timing;
    auto lastSend = Clock::now(), lastRecv = Clock::now(), lastWriteFree = Clock::now();
    while (!N.stop) {
        bool moreToRead = false;
        if (!readAvailable(link, lastRecv, moreToRead)) break;
        if (!link.writing() && queuesEmpty() && msSince(lastSend) > t.keepAliveMs) {
            link.out = encodePkt(Pkt("ping"));
            link.outDone = 0;
        }
        if (!sendQueued(link, lastSend)) break;
        if (!link.writeBlocked) lastWriteFree = Clock::now();
        // A peer that takes nothing for the socket time-out is gone, as one that says nothing.
        else if (msSince(std::max(lastWriteFree, lastSend)) > t.socketTimeoutMs) break;
        if (msSince(lastRecv) > t.silenceMs) break;

        const bool moreToWrite = !link.writeBlocked && (link.writing() || !queuesEmpty());
        const bool waitWritable = link.readWantsWrite || (link.writeBlocked && link.writeWait == Net::IoWait::Write);
        PollFd fds[2]{};
        fds[0].fd = link.sock;
        fds[0].events = POLLRDNORM | (waitWritable ? POLLWRNORM : 0);
        fds[1].fd = N.wakeRecv;
        fds[1].events = POLLRDNORM;
        const int timeout = moreToRead || SSL_pending(link.ssl) > 0 || moreToWrite ? 0 : t.idlePollMs;
        if (sockPoll(fds, 2, timeout) < 0) break;
        if (fds[1].revents & POLLRDNORM) drainWake();
    }
    link.close();
    clearQueues();
    setStatus(kLost);
}

void threadMain() {
    // OpenSSL is set up here rather than in start(), so the caller (the program's start-up)
    // never waits for it; stop() frees the context after this thread ended.
    OPENSSL_init_ssl(0, nullptr);
    // Seeds come from the system's generator directly (see seed_source.h). Should that fail, or
    // should another thread have drawn random bytes first, OpenSSL's own seeding stays.
    installSeedSource(nullptr, systemEntropy);
    N.mainCtx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(N.mainCtx, TLS1_3_VERSION);
    SSL_CTX_set_verify(N.mainCtx, SSL_VERIFY_NONE, nullptr);  // identity is proven by pinning
    traceStep("OpenSSL");
    // The connection needs a few dozen kilobytes of stack; the rest of what the thread's start
    // left resident goes back.
    releaseUnusedStack();
    int delay = N.timing.backoffStartMs;
    while (!N.stop) {
        setState(Connecting);
        const auto t0 = Clock::now();
        runConnection();
        setState(Offline);
        if (N.stop) break;
        if (msSince(t0) > N.timing.liveResetMs) delay = N.timing.backoffStartMs;
        bool retried;
        {
            std::unique_lock lk(N.retryLock);
            auto woken = [] { return N.retryNow || N.stop; };
            if (N.hold) N.retryCv.wait(lk, woken);
            else N.retryCv.wait_for(lk, Ms(delay), woken);
            retried = N.retryNow;
            N.retryNow = false;
        }
        delay = retried ? N.timing.backoffStartMs : std::min(delay * 2, N.timing.backoffMaxMs);
    }
}

}  // namespace

namespace Net {

const Timing& timing() { return N.timing; }
void setTimingForTests(const Timing& t) { N.timing = t; }

void setServer(const std::string& h, int p) {
    N.host = h;
    N.port = p;
}
std::string host() { return N.host; }
int port() { return N.port; }
void setWindow(void* window) { N.window = window; }

bool stopping() { return N.stop; }

std::string tlsFailureReason() {
    unsigned long e = ERR_get_error();
    // OpenSSL 3 reports a peer that closed mid-handshake as an "unexpected eof" error, older
    // versions by an empty error queue; both are the same event for the user.
    if (ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING) return kClosedByOther;
    const char* reason = e ? ERR_reason_error_string(e) : nullptr;
    return reason ? reason : kClosedByOther;
}

void start() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);  // a peer closing mid-write is handled as a failed write
#endif
    N.stop = false;
    N.hold = false;
    N.retryNow = false;
    N.state = Offline;
    setStatus("");
    std::string text;
    N.route = readFile(routeFile(), text) ? parseRoute(text) : kRouteNone;

    N.wakeRecv = ::socket(AF_INET, SOCK_DGRAM, 0);
    N.wakeSend = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(N.wakeRecv, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof N.wakeAddr;
    ::getsockname(N.wakeRecv, reinterpret_cast<sockaddr*>(&N.wakeAddr), &len);
    sockSetBlocking(N.wakeRecv, false);

    N.thread = std::thread(threadMain);
}

void stop() {
    N.stop = true;
    if (N.wakeSend != kBadSock) wake();
    {
        std::lock_guard lk(N.trustLock);
        N.trustDecision = 0;
    }
    N.trustCv.notify_all();
    {
        std::lock_guard lk(N.retryLock);
    }
    N.retryCv.notify_all();
    if (N.thread.joinable()) N.thread.join();
    stopBridges();
    if (N.wakeRecv != kBadSock) sockClose(N.wakeRecv);
    if (N.wakeSend != kBadSock) sockClose(N.wakeSend);
    N.wakeRecv = N.wakeSend = kBadSock;
    SSL_CTX_free(N.mainCtx);
    N.mainCtx = nullptr;
    clearQueues();
    std::lock_guard lk(N.inLock);
    N.incoming.clear();
}

void send(const Pkt& p) { enqueue(p, false); }
void sendBulk(const Pkt& p) { enqueue(p, true); }

void retryNow() {
    N.hold = false;
    {
        std::lock_guard lk(N.retryLock);
        N.retryNow = true;
    }
    N.retryCv.notify_all();
}

void answerTrust(bool trusted) {
    {
        std::lock_guard lk(N.trustLock);
        N.trustDecision = trusted ? 1 : 0;
    }
    N.trustCv.notify_all();
}

NetState state() { return NetState(N.state.load()); }
int connectionCount() { return N.connections; }
std::string status() {
    std::lock_guard lk(N.statusLock);
    return N.status;
}
bool hold() { return N.hold; }
std::string pendingFingerprint() {
    std::lock_guard lk(N.trustLock);
    return N.pendingFingerprint;
}
int64_t queuedBytes() { return N.queued; }
int64_t frameBufferCapacity() { return N.frameCapacity; }

std::deque<Pkt> takeIncoming() {
    std::deque<Pkt> out;
    std::lock_guard lk(N.inLock);
    out.swap(N.incoming);
    return out;
}

}  // namespace Net
