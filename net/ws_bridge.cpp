// The web route: TLS to the server's web port, a WebSocket upgrade on "/app", and a relay
// thread that carries the packet stream between the WebSocket and a local socket pair.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <thread>

#include "net/net_internal.h"
#include "net/ws_frame.h"

namespace {

std::mutex gBridgeLock;
std::condition_variable gBridgeCv;
int gRelays = 0;              // relay threads still running
SSL_CTX* gWebCtx = nullptr;   // created on first use

SSL_CTX* webContext() {
    std::lock_guard lk(gBridgeLock);
    if (!gWebCtx) {
        gWebCtx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(gWebCtx, TLS1_2_VERSION);
        SSL_CTX_set_verify(gWebCtx, SSL_VERIFY_NONE, nullptr);
    }
    SSL_CTX_up_ref(gWebCtx);  // the caller's reference
    return gWebCtx;
}

using Clock = std::chrono::steady_clock;

// Bytes waiting in one direction before the relay stops reading that direction's source.
constexpr size_t kRelayBuffer = 1 << 20;

std::string maskedFrame(int opcode, std::string_view payload) {
    unsigned char mask[4];
    RAND_bytes(mask, 4);
    return wsEncodeFrame(opcode, payload, mask);
}

// "web answered " and up to three characters after the first space, or "nothing".
std::string webAnswered(const std::string& response) {
    const size_t sp = response.find(' ');
    if (sp == std::string::npos) return "web answered nothing";
    return "web answered " + response.substr(sp + 1, 3);
}

// Bytes on their way out, with how many of them have gone.
struct Outbox {
    std::string bytes;
    size_t done = 0;
    size_t waiting() const { return bytes.size() - done; }
    void sent(size_t n) {
        done += n;
        if (done == bytes.size()) {
            bytes.clear();
            done = 0;
        } else if (done > kRelayBuffer) {
            bytes.erase(0, done);
            done = 0;
        }
    }
};

// One thread owns both directions of the tunnel over non-blocking sockets: WebSocket frames
// from the server become plain bytes for the connection's local socket, and the connection's
// bytes become masked binary frames. Each direction buffers at most about kRelayBuffer (plus
// one frame) and stops reading its source while full, so neither side ever waits on the other.
struct Relay {
    SSL* ssl = nullptr;
    SockT outer = kBadSock, local = kBadSock;
    std::string parse;     // server bytes that are not yet a whole WebSocket frame
    Outbox toLocal, toOuter;
    bool serverDone = false;  // a close, an oversized frame or the end of the stream
    bool localDone = false;   // the connection closed its end
    bool failed = false;
    bool readWantsWrite = false;
    Net::IoWait writeWait = Net::IoWait::Read;
    bool writeBlocked = false;
    Clock::time_point progress = Clock::now();

    void takeFrames() {
        size_t off = 0;
        while (!serverDone) {
            WsFrame f;
            size_t used = 0;
            const WsParse r = wsParseFrame(std::string_view(parse).substr(off), f, used);
            if (r == WsParse::NeedMore) break;
            if (r == WsParse::TooLong) {
                serverDone = true;
                break;
            }
            off += used;
            if (f.opcode == WsClose) serverDone = true;
            else if (f.opcode == WsPing) toOuter.bytes += maskedFrame(WsPong, f.payload);
            else if (f.opcode == WsCont || f.opcode == WsText || f.opcode == WsBinary) toLocal.bytes += f.payload;
        }
        parse.erase(0, off);
    }

    void readServer() {
        char buf[16384];
        readWantsWrite = false;
        while (!serverDone && toLocal.waiting() < kRelayBuffer) {
            const int n = SSL_read(ssl, buf, int(sizeof buf));
            if (n <= 0) {
                const Net::IoWait dir = Net::tlsWaitFor(ssl, n);
                if (dir == Net::IoWait::Failed) serverDone = true;
                readWantsWrite = dir == Net::IoWait::Write;
                return;
            }
            progress = Clock::now();
            parse.append(buf, size_t(n));
            takeFrames();
        }
    }

    void writeLocal() {
        while (toLocal.waiting() > 0) {
            const int n = ::send(local, toLocal.bytes.data() + toLocal.done, int(std::min<size_t>(toLocal.waiting(), 65536)), 0);
            if (n <= 0) {
                if (n < 0 && sockInProgress(sockError())) return;
                failed = true;
                return;
            }
            progress = Clock::now();
            toLocal.sent(size_t(n));
        }
    }

    void readLocal() {
        char buf[65536];
        while (!localDone && toOuter.waiting() < kRelayBuffer) {
            const int n = ::recv(local, buf, int(sizeof buf), 0);
            if (n < 0 && sockInProgress(sockError())) return;
            if (n <= 0) {
                localDone = true;
                toOuter.bytes += maskedFrame(WsClose, {});
                return;
            }
            progress = Clock::now();
            toOuter.bytes += maskedFrame(WsBinary, std::string_view(buf, size_t(n)));
        }
    }

    void writeServer() {
        writeBlocked = false;
        while (toOuter.waiting() > 0) {
            const size_t piece = std::min(toOuter.waiting(), Net::kTlsPiece);
            const int n = SSL_write(ssl, toOuter.bytes.data() + toOuter.done, int(piece));
            if (n <= 0) {
                writeWait = Net::tlsWaitFor(ssl, n);
                if (writeWait == Net::IoWait::Failed) failed = true;
                writeBlocked = true;
                return;
            }
            progress = Clock::now();
            toOuter.sent(size_t(n));
        }
    }

    bool finished() const {
        if (failed || Net::stopping()) return true;
        if (serverDone && toLocal.waiting() == 0) return true;  // all the server said was passed on
        return localDone && toOuter.waiting() == 0;             // the close frame went out
    }

    void run(int stallMs) {
        Net::tlsNonBlocking(ssl);
        sockSetBlocking(local, false);
        takeFrames();  // bytes that came with the upgrade answer
        while (!finished()) {
            readServer();
            writeLocal();
            readLocal();
            writeServer();
            if (finished()) break;
            const bool pending = toLocal.waiting() > 0 || toOuter.waiting() > 0;
            if (pending && std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress).count() > stallMs)
                break;  // neither side takes anything
            PollFd fds[2]{};
            fds[0].fd = outer;
            if (!serverDone && toLocal.waiting() < kRelayBuffer) fds[0].events |= POLLRDNORM;
            if (readWantsWrite || (writeBlocked && writeWait == Net::IoWait::Write)) fds[0].events |= POLLWRNORM;
            if (writeBlocked && writeWait == Net::IoWait::Read) fds[0].events |= POLLRDNORM;
            fds[1].fd = local;
            if (!localDone && toOuter.waiting() < kRelayBuffer) fds[1].events |= POLLRDNORM;
            if (toLocal.waiting() > 0) fds[1].events |= POLLWRNORM;
            if (sockPoll(fds, 2, SSL_pending(ssl) > 0 ? 0 : Net::kPollSliceMs) < 0) break;
        }
    }
};

void relay(SSL* ssl, SockT outer, SockT local, std::string early, int stallMs) {
    {
        Relay r;
        r.ssl = ssl;
        r.outer = outer;
        r.local = local;
        r.parse = std::move(early);
        r.run(stallMs);
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
    sockClose(outer);
    sockClose(local);
    {
        std::lock_guard lk(gBridgeLock);
        --gRelays;
    }
    gBridgeCv.notify_all();
}

// A connected pair on loopback; the accepted end must be the socket we connected.
bool localPair(SockT& mine, SockT& theirs) {
    mine = theirs = kBadSock;
    SockT listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener == kBadSock) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listener, 1) == 0 &&
              ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (ok) {
        mine = ::socket(AF_INET, SOCK_STREAM, 0);
        ok = mine != kBadSock && ::connect(mine, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    if (ok) {
        sockaddr_in peer{}, self{};
        socklen_t pl = sizeof peer, sl = sizeof self;
        theirs = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &pl);
        ok = theirs != kBadSock && ::getsockname(mine, reinterpret_cast<sockaddr*>(&self), &sl) == 0 &&
             peer.sin_addr.s_addr == self.sin_addr.s_addr && peer.sin_port == self.sin_port;
    }
    sockClose(listener);
    if (!ok) {
        if (mine != kBadSock) sockClose(mine);
        if (theirs != kBadSock) sockClose(theirs);
        mine = theirs = kBadSock;
    }
    return ok;
}

}  // namespace

namespace Net {

SockT wsBridge(std::string& error) {
    const Timing& t = timing();
    const std::string h = host();
    SockT outer = tcpConnect(h, t.webPort, t.connectLastMs, error);
    if (outer == kBadSock) {
        if (error != kCantResolve) error = "no answer";
        return kBadSock;
    }
    sockSetBlocking(outer, false);  // every wait below is a poll that sees a stop
    sockNoDelay(outer);
    ERR_clear_error();
    SSL_CTX* ctx = webContext();
    SSL* ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the TLS object holds its own reference
    SSL_set_fd(ssl, int(outer));
    SSL_set_tlsext_host_name(ssl, h.c_str());
    tlsNonBlocking(ssl);
    auto fail = [&](std::string why) {
        error = std::move(why);
        SSL_free(ssl);
        ERR_clear_error();
        sockClose(outer);
        return kBadSock;
    };
    if (!tlsHandshake(ssl, outer, t.socketTimeoutMs)) return fail(tlsFailureReason());

    unsigned char nonce[16];
    RAND_bytes(nonce, sizeof nonce);
    char key[32] = {};
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(key), nonce, sizeof nonce);
    const std::string request = "GET /app HTTP/1.1\r\nHost: " + h +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                                key + "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Parlenza/2.0\r\n\r\n";
    if (!tlsWriteAll(ssl, outer, request, t.socketTimeoutMs)) return fail(kClosedByOther);

    // The answer's header; bytes after it already belong to the tunnel.
    std::string response;
    size_t headerEnd = std::string::npos;
    const auto deadline = Clock::now() + std::chrono::milliseconds(t.socketTimeoutMs);
    while (response.size() <= 4095 && (headerEnd = response.find("\r\n\r\n")) == std::string::npos) {
        char buf[4096];
        const int n = SSL_read(ssl, buf, int(sizeof buf));
        if (n > 0) {
            response.append(buf, size_t(n));
            continue;
        }
        const IoWait dir = tlsWaitFor(ssl, n);
        if (dir == IoWait::Failed || !waitSocket(outer, dir, deadline)) break;
    }
    std::string early;
    if (headerEnd != std::string::npos) {
        early = response.substr(headerEnd + 4);
        response.resize(headerEnd + 4);
    }
    if (headerEnd == std::string::npos || response.rfind("HTTP/1.1 101", 0) != 0) return fail(webAnswered(response));

    SockT mine, theirs;
    if (!localPair(mine, theirs)) return fail("local socket error");
    sockNoDelay(mine);
    sockNoDelay(theirs);
    {
        std::lock_guard lk(gBridgeLock);
        ++gRelays;
    }
    std::thread(relay, ssl, outer, theirs, std::move(early), t.bridgeTimeoutMs).detach();
    return mine;
}

void stopBridges() {
    std::unique_lock lk(gBridgeLock);
    // Relays end within their poll interval once the connection's local socket is closed.
    gBridgeCv.wait_for(lk, std::chrono::milliseconds(3000), [] { return gRelays == 0; });
    SSL_CTX_free(gWebCtx);  // a relay still running holds its own reference
    gWebCtx = nullptr;
}

}  // namespace Net
