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

bool sslWriteAll(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        int n = SSL_write(ssl, bytes.data(), int(bytes.size()));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool sendFrame(SSL* ssl, int opcode, std::string_view payload) {
    unsigned char mask[4];
    RAND_bytes(mask, 4);
    return sslWriteAll(ssl, wsEncodeFrame(opcode, payload, mask));
}

bool sendLocal(SockT s, std::string_view bytes) {
    while (!bytes.empty()) {
        int n = ::send(s, bytes.data(), int(std::min<size_t>(bytes.size(), 65536)), 0);
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// "web answered " and up to three characters after the first space, or "nothing".
std::string webAnswered(const std::string& response) {
    const size_t sp = response.find(' ');
    if (sp == std::string::npos) return "web answered nothing";
    return "web answered " + response.substr(sp + 1, 3);
}

void relay(SSL* ssl, SockT outer, SockT local) {
    std::string parse;
    char buf[65536];
    for (bool running = true; running;) {
        bool outerReady = SSL_pending(ssl) > 0, localReady = false;
        if (!outerReady) {
            PollFd fds[2]{};
            fds[0].fd = outer;
            fds[0].events = POLLRDNORM;
            fds[1].fd = local;
            fds[1].events = POLLRDNORM;
            if (sockPoll(fds, 2, 1000) < 0) break;
            outerReady = fds[0].revents & (POLLRDNORM | POLLHUP | POLLERR);
            localReady = fds[1].revents & (POLLRDNORM | POLLHUP | POLLERR);
        }
        if (outerReady) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            parse.append(buf, size_t(n));
            size_t off = 0;
            for (;;) {
                WsFrame f;
                size_t used = 0;
                WsParse r = wsParseFrame(std::string_view(parse).substr(off), f, used);
                if (r == WsParse::NeedMore) break;
                if (r == WsParse::TooLong) {
                    running = false;
                    break;
                }
                off += used;
                if (f.opcode == WsClose) {
                    running = false;
                    break;
                }
                if (f.opcode == WsPing) {
                    if (!sendFrame(ssl, WsPong, f.payload)) running = false;
                } else if (f.opcode == WsCont || f.opcode == WsText || f.opcode == WsBinary) {
                    if (!sendLocal(local, f.payload)) running = false;  // ends after this buffer
                }
            }
            parse.erase(0, off);
        }
        if (running && localReady) {
            int n = ::recv(local, buf, sizeof buf, 0);
            if (n <= 0) {
                sendFrame(ssl, WsClose, {});
                break;
            }
            if (!sendFrame(ssl, WsBinary, std::string_view(buf, size_t(n)))) break;
        }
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
    sockSetTimeouts(outer, t.socketTimeoutMs);
    sockNoDelay(outer);
    ERR_clear_error();
    SSL_CTX* ctx = webContext();
    SSL* ssl = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the TLS object holds its own reference
    SSL_set_fd(ssl, int(outer));
    SSL_set_tlsext_host_name(ssl, h.c_str());
    auto fail = [&](std::string why) {
        error = std::move(why);
        SSL_free(ssl);
        ERR_clear_error();
        sockClose(outer);
        return kBadSock;
    };
    if (SSL_connect(ssl) != 1) return fail(tlsFailureReason());

    unsigned char nonce[16];
    RAND_bytes(nonce, sizeof nonce);
    char key[32] = {};
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(key), nonce, sizeof nonce);
    const std::string request = "GET /app HTTP/1.1\r\nHost: " + h +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                                key + "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Parlenza/2.0\r\n\r\n";
    if (!sslWriteAll(ssl, request)) return fail(kClosedByOther);

    std::string response;
    char c;
    while (response.size() <= 4095 && response.find("\r\n\r\n") == std::string::npos) {
        if (SSL_read(ssl, &c, 1) <= 0) break;
        response.push_back(c);
    }
    if (response.rfind("HTTP/1.1 101", 0) != 0) return fail(webAnswered(response));

    SockT mine, theirs;
    if (!localPair(mine, theirs)) return fail("local socket error");
    sockNoDelay(mine);
    sockNoDelay(theirs);
    sockSetTimeouts(outer, t.bridgeTimeoutMs);
    {
        std::lock_guard lk(gBridgeLock);
        ++gRelays;
    }
    std::thread(relay, ssl, outer, theirs).detach();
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
