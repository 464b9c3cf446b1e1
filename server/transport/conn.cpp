#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/ssl.h>

#include "server/community/fanout.h"
#include "server/community/large_packet.h"
#include "server/log.h"
#include "server/server.h"

namespace {

constexpr size_t kReadBudget = 256u << 10;  // per wake-up, so one busy peer cannot starve others

std::string addrText(const sockaddr_storage& ss) {
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (ss.ss_family == AF_INET) {
        auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        port = ntohs(a->sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
    ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
    std::string text = "[";  // built by appending: GCC 12 warns falsely on "[" + std::string
    text.append(host).append("]:").append(std::to_string(port));
    return text;
}

void updateMask(Server& s, Conn& c) {
    uint32_t want = 0;
    if (!c.readPaused && !c.closing) want |= EPOLLIN;
    if (c.unsent() > 0) want |= EPOLLOUT;
    if (want != c.mask) {
        s.loop.modify(c.fd, want);
        c.mask = want;
    }
}

// Takes the connection out of its user's entry in s.connsByUser.
void unindex(Server& s, Conn& c) {
    if (c.auth.uid == 0) return;
    auto it = s.connsByUser.find(c.auth.uid);
    if (it == s.connsByUser.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    if (list.empty()) s.connsByUser.erase(it);
}

void destroy(Server& s, Conn& c) {
    unindex(s, c);
    s.loop.remove(c.fd);
    ::close(c.fd);
    s.conns.erase(c.fd);  // c is gone after this line
}

// Writes as much queued output as the socket takes. False when the socket failed.
bool flushOut(Conn& c) {
    while (c.unsent() > 0) {
        ssize_t n = ::send(c.fd, c.out.data() + c.outOff, c.unsent(), MSG_NOSIGNAL);
        if (n > 0) {
            c.outOff += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
    if (c.outOff == c.out.size()) {
        c.out.clear();
        c.outOff = 0;
        if (c.out.capacity() > (256u << 10)) c.out.shrink_to_fit();
    } else if (c.outOff > (1u << 20) && c.outOff > c.out.size() / 2) {
        c.out.erase(0, c.outOff);
        c.outOff = 0;
    }
    return true;
}

// Frames the decrypted bytes and handles each packet. False when the stream is malformed.
bool handlePlain(Server& s, Conn& c) {
    std::string_view in(c.plain);
    while (!in.empty() && !c.closing) {
        auto r = c.reader.feed(in);
        if (r == FrameReader::Result::NeedMore) break;
        if (r == FrameReader::Result::BadLength) {
            closeConn(s, c, "bad frame length");
            return false;
        }
        auto pkt = decodePkt(c.reader.body());
        if (!pkt) {
            closeConn(s, c, "malformed frame");
            return false;
        }
        handlePacket(s, c, *pkt);
    }
    c.plain.clear();
    if (c.plain.capacity() > (1u << 20)) c.plain.shrink_to_fit();
    return true;
}

// Closes after a failure in receiving; nothing decrypted in that read is handled.
bool failReceive(Server& s, Conn& c, const std::string& why) {
    c.plain.clear();
    c.socketPlain.clear();
    closeConn(s, c, why.c_str());
    return false;
}

// On a shared port the first decrypted byte tells the routes apart: a packet frame never
// starts with 'G' (that length would be far above 16 MiB), a web request does ("GET ").
bool chooseRoute(Server& s, Conn& c) {
    if (c.socketPlain[0] == 'G') {
        c.route = Route::Web;
        c.web = std::make_unique<WebRoute>(s.ctx13);
        return c.web->inner.ssl ? true : failReceive(s, c, "out of memory");
    }
    // The context also serves the web route's TLS 1.2; the packet stream must not use it.
    if (SSL_version(c.tls->ssl) != TLS1_3_VERSION) return failReceive(s, c, "packet stream needs TLS 1.3");
    c.route = Route::Packets;
    c.plain.swap(c.socketPlain);
    return true;
}

// Socket bytes through the route's layers; the packet stream ends in c.plain. False once
// the connection is closing.
bool receiveBytes(Server& s, Conn& c, std::string_view bytes) {
    std::string& sink = c.route == Route::Packets ? c.plain : c.socketPlain;
    if (!c.tls->receive(bytes, sink, c.out))
        return failReceive(s, c, c.tls->closed ? "closed by peer" : "TLS: " + c.tls->error);
    if (c.socketPlain.empty()) return true;
    if (c.route == Route::Undecided && !chooseRoute(s, c)) return false;
    if (c.route != Route::Web) return true;

    std::string toPeer, why;
    bool ok = webReceive(*c.web, c.socketPlain, c.plain, toPeer, why);
    c.socketPlain.clear();
    if (!c.tls->send(toPeer, c.out)) {
        ok = false;
        why = "TLS: " + c.tls->error;
    }
    return ok ? true : failReceive(s, c, why);
}

// The queued packet-stream bytes out through the route's layers into c.out. False with `why`
// on a failure.
bool sealQueued(Conn& c, std::string& why) {
    if (c.plainOut.empty()) return true;
    std::string bytes;
    bytes.swap(c.plainOut);
    if (c.route == Route::Web) {
        std::string toPeer;
        webSend(*c.web, bytes, toPeer, why);
        if (!c.tls->send(toPeer, c.out)) why = "TLS: " + c.tls->error;
    } else if (!c.tls->send(bytes, c.out)) {
        why = "TLS: " + c.tls->error;
    }
    // Keeps a large buffer's room for the next round only while it is modest.
    if (bytes.capacity() <= (64u << 10)) {
        bytes.clear();
        c.plainOut.swap(bytes);
    }
    return why.empty();
}

void onReadable(Server& s, Conn& c) {
    char buf[65536];
    size_t budget = kReadBudget;
    while (budget > 0 && !c.closing && !c.readPaused) {
        ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, budget), 0);
        if (n == 0) {
            closeConn(s, c, "closed by peer");
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) closeConn(s, c, std::strerror(errno));
            return;
        }
        budget -= size_t(n);
        c.lastRecv = Clock::now();
        if (!receiveBytes(s, c, std::string_view(buf, size_t(n)))) return;
        if (!handlePlain(s, c)) return;
        if (c.pending() >= kOutHighWater) c.readPaused = true;
    }
}

void onEvent(Server& s, int fd, uint32_t events) {
    auto it = s.conns.find(fd);
    if (it == s.conns.end()) return;
    Conn& c = *it->second;
    if (events & EPOLLIN) onReadable(s, c);
    if (events & (EPOLLERR | EPOLLHUP)) {
        // The socket is gone: nothing more can be read or written.
        closeConn(s, c, "connection reset");
        destroy(s, c);
        return;
    }
    if (!flushOut(c)) {
        if (!c.closing) logLine("conn %llu %s closed: send failed", (unsigned long long)c.id, c.peer.c_str());
        destroy(s, c);
        return;
    }
    if (c.closing && c.pending() == 0) {
        destroy(s, c);
        return;
    }
    if (c.readPaused && c.pending() < kOutHighWater / 2) c.readPaused = false;
    updateMask(s, c);
}

void onAccept(Server& s, int listenFd, Entry entry) {
    for (int i = 0; i < 64; ++i) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&ss), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop accepting until the next tick instead of spinning.
                logLine("accept: %s; pausing new connections", std::strerror(errno));
                s.loop.modify(listenFd, 0);
                s.acceptPaused = true;
            }
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Conn>();
        c->id = s.nextId++;
        c->fd = fd;
        c->peer = addrText(ss);
        c->tls = std::make_unique<TlsPipe>(entry == Entry::Packets ? s.ctx13 : s.ctxOuter);
        c->route = entry == Entry::Packets ? Route::Packets
                   : entry == Entry::Web   ? Route::Web
                                           : Route::Undecided;
        if (entry == Entry::Web) c->web = std::make_unique<WebRoute>(s.ctx13);
        c->lastRecv = Clock::now();
        c->mask = EPOLLIN;
        if (!c->tls->ssl || (c->web && !c->web->inner.ssl) ||
            !s.loop.add(fd, c->mask, [&s, fd](uint32_t ev) { onEvent(s, fd, ev); })) {
            ::close(fd);
            continue;
        }
        s.conns[fd] = std::move(c);
    }
}

}  // namespace

bool startListening(Server& s, int portNumber, Entry entry, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* res = nullptr;
    const std::string port = std::to_string(portNumber);
    if (int rc = ::getaddrinfo(s.opt.bind.c_str(), port.c_str(), &hints, &res); rc != 0) {
        error = "cannot resolve " + s.opt.bind + ": " + ::gai_strerror(rc);
        return false;
    }
    int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1, zero = 0;
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (res->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    }
    if (fd < 0 || ::bind(fd, res->ai_addr, res->ai_addrlen) != 0 || ::listen(fd, 512) != 0) {
        error = "cannot listen on " + s.opt.bind + " port " + port + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::freeaddrinfo(res);
        return false;
    }
    ::freeaddrinfo(res);
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    Listener l;
    l.fd = fd;
    l.entry = entry;
    l.port = ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                     : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    s.listeners.push_back(l);
    s.loop.add(fd, EPOLLIN, [&s, fd, entry](uint32_t) { onAccept(s, fd, entry); });
    return true;
}

std::string encodeFrame(const Pkt& p) {
    // Snapshots of big servers may hold more records than the client's own encoder writes.
    const std::string frame = p.records.size() > kMaxRecords ? encodeLargePkt(p) : encodePkt(p);
    if (frame.empty()) logLine("a \"%s\" packet too large for one frame was not sent", p.type.c_str());
    return frame;
}

void sendFrame(Server& s, Conn& c, const std::string& frame, bool droppable) {
    if (c.closing || frame.empty()) return;
    if (droppable && c.pending() > kOutDropMark) return;
    if (c.pending() + frame.size() > kOutHardCap) {
        c.out.clear();
        c.outOff = 0;
        c.plainOut.clear();
        closeConn(s, c, "not reading its output");
        return;
    }
    c.plainOut += frame;
    if (!c.flushQueued) {
        c.flushQueued = true;
        s.toFlush.emplace_back(c.fd, c.id);
    }
}

void flushQueued(Server& s) {
    std::vector<std::pair<int, uint64_t>> list;
    list.swap(s.toFlush);
    for (const auto& [fd, id] : list) {
        auto it = s.conns.find(fd);
        if (it == s.conns.end() || it->second->id != id) continue;  // gone meanwhile
        Conn& c = *it->second;
        c.flushQueued = false;
        std::string why;
        if (!sealQueued(c, why)) {
            closeConn(s, c, why.c_str());
            continue;
        }
        // Written at once while the socket keeps up: waiting for the loop to report it
        // writable costs two changes of its interest and a wake-up. A socket that failed
        // keeps its output, and the loop finds the failure when it next writes.
        if (!(c.mask & EPOLLOUT)) flushOut(c);
        if (c.readPaused && c.pending() < kOutHighWater / 2) c.readPaused = false;
        updateMask(s, c);
    }
}

void sendPkt(Server& s, Conn& c, const Pkt& p, bool droppable) {
    if (c.closing) return;
    if (droppable && c.pending() > kOutDropMark) return;
    sendFrame(s, c, encodeFrame(p), droppable);
}

void setConnUser(Server& s, Conn& c, int64_t uid) {
    if (uid == c.auth.uid) return;
    unindex(s, c);
    c.auth.uid = uid;
    if (uid != 0 && !c.closing) s.connsByUser[uid].push_back(&c);
}

void closeConn(Server& s, Conn& c, const char* reason) {
    if (c.closing) return;
    unindex(s, c);  // a closing connection counts as gone; c.auth.uid stays for the log and presence
    logLine("conn %llu %s closed: %s", (unsigned long long)c.id, c.peer.c_str(), reason);
    std::string why;
    sealQueued(c, why);  // what was sent before the close goes first; a failure shows in tls->error
    if (c.tls->error.empty() && !c.tls->closed) {
        if (c.web) {
            std::string toPeer;
            webClose(*c.web, toPeer);
            c.tls->send(toPeer, c.out);
        }
        c.tls->shutdown(c.out);
    }
    c.closing = true;
    noteConnectionChange(s, c.auth.uid);
    c.closeBy = Clock::now() + std::chrono::seconds(5);
    updateMask(s, c);
}

void tickConns(Server& s) {
    const auto now = Clock::now();
    const auto idle = std::chrono::seconds(s.opt.idleTimeout);
    std::vector<int> done;
    for (auto& [fd, c] : s.conns) {
        if (!c->closing && now - c->lastRecv > idle) closeConn(s, *c, "idle time-out");
        if (c->closing && (c->pending() == 0 || now >= c->closeBy)) done.push_back(fd);
    }
    for (int fd : done) destroy(s, *s.conns[fd]);
    flushPresence(s);
    if (s.acceptPaused) {
        s.acceptPaused = false;
        for (const Listener& l : s.listeners) s.loop.modify(l.fd, EPOLLIN);
    }
}

void closeAll(Server& s) {
    while (!s.conns.empty()) destroy(s, *s.conns.begin()->second);
    for (const Listener& l : s.listeners) {
        s.loop.remove(l.fd);
        ::close(l.fd);
    }
    s.listeners.clear();
}
