/*
 * Runs the server's TCP side on one epoll loop: accepting sockets, reading through a TLS pipe into
 * framed packets, and writing queued encrypted output. Each Conn is owned by s.conns under its
 * descriptor and freed through destroy. onEvent reads, then flushes, then recomputes the interest
 * mask. Closing has two phases: closeConn queues a TLS shutdown and marks the connection closing,
 * then onEvent or tickConns destroys it once output drains or closeBy passes. Reading pauses while
 * queued output is at or above kOutHighWater and resumes below half of it.
 */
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
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

// Asks for readability only while reading is neither paused nor closing, and for writability only
// while output is queued, so a drained socket does not wake the loop; the epoll call is skipped
// when the mask is unchanged.
void updateMask(Server& s, Conn& c) {
    uint32_t want = 0;
    if (!c.readPaused && !c.closing) want |= EPOLLIN;
    if (c.pending() > 0) want |= EPOLLOUT;
    if (want != c.mask) {
        s.loop.modify(c.fd, want);
        c.mask = want;
    }
}

void destroy(Server& s, Conn& c) {
    s.loop.remove(c.fd);
    ::close(c.fd);
    s.conns.erase(c.fd);  // c is gone after this line
}

// Writes as much queued output as the socket takes. False when the socket failed.
bool flushOut(Conn& c) {
    while (c.pending() > 0) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        ssize_t n = ::send(c.fd, c.out.data() + c.outOff, c.pending(), MSG_NOSIGNAL);
        if (n > 0) {
            c.outOff += size_t(n);
            continue;
        }
        // The socket buffer is full: stop and keep the rest for the next writable event.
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
    // Stops at the first packet whose handler closes the connection; the decrypted bytes after it
    // are dropped by the clear below.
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
        // Decrypted bytes land in c.plain; c.out is passed so TLS output produced while receiving
        // joins the same queue.
        if (!c.tls->receive(std::string_view(buf, size_t(n)), c.plain, c.out)) {
            std::string why = c.tls->closed ? "closed by peer" : "TLS: " + c.tls->error;
            c.plain.clear();  // nothing after a failure is handled
            closeConn(s, c, why.c_str());
            return;
        }
        // Packets are handled after each recv rather than after the whole budget, so the
        // high-water check below sees the replies they queued.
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
    // Resumes only below half the high-water mark, so reading does not flip on and off around a
    // single value.
    if (c.readPaused && c.pending() < kOutHighWater / 2) c.readPaused = false;
    updateMask(s, c);
}

void onAccept(Server& s) {
    // At most 64 accepts per event, so a burst of connections cannot hold the loop; the rest stay
    // in the listen backlog.
    for (int i = 0; i < 64; ++i) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int fd = ::accept4(s.listenFd, reinterpret_cast<sockaddr*>(&ss), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop accepting until the next tick instead of spinning.
                logLine("accept: %s; pausing new connections", std::strerror(errno));
                s.loop.modify(s.listenFd, 0);
                s.acceptPaused = true;
            }
            // EAGAIN, meaning the backlog is empty, and any other error also end the loop here.
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Conn>();
        c->id = s.nextId++;
        c->fd = fd;
        c->peer = addrText(ss);
        c->tls = std::make_unique<TlsPipe>(s.ctx13);
        c->lastRecv = Clock::now();
        c->mask = EPOLLIN;
        // A failed TLS object or loop registration drops the socket. The callback captures fd, not
        // the Conn, and onEvent looks it up again, so an event for a destroyed connection is
        // ignored.
        if (!c->tls->ssl || !s.loop.add(fd, c->mask, [&s, fd](uint32_t ev) { onEvent(s, fd, ev); })) {
            ::close(fd);
            continue;
        }
        s.conns[fd] = std::move(c);
    }
}

}  // namespace

bool startListening(Server& s, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* res = nullptr;
    const std::string port = std::to_string(s.opt.port);
    if (int rc = ::getaddrinfo(s.opt.bind.c_str(), port.c_str(), &hints, &res); rc != 0) {
        error = "cannot resolve " + s.opt.bind + ": " + ::gai_strerror(rc);
        return false;
    }
    int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1, zero = 0;
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Clears IPV6_V6ONLY so an IPv6 wildcard also accepts IPv4 clients as mapped addresses.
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
    s.boundPort = ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                          : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    s.listenFd = fd;
    s.loop.add(fd, EPOLLIN, [&s](uint32_t) { onAccept(s); });
    return true;
}

void sendPkt(Server& s, Conn& c, const Pkt& p, bool droppable) {
    if (c.closing) return;
    // Droppable packets are skipped once more than kOutDropMark bytes wait, while other packets
    // are still queued up to kOutHardCap.
    if (droppable && c.pending() > kOutDropMark) return;
    if (!c.tls->send(encodePkt(p), c.out)) {
        closeConn(s, c, ("TLS: " + c.tls->error).c_str());
        return;
    }
    // Above the hard cap the queued output is discarded before closeConn, so the TLS close alert
    // is all that remains to send.
    if (c.pending() > kOutHardCap) {
        c.out.clear();
        c.outOff = 0;
        closeConn(s, c, "not reading its output");
        return;
    }
    updateMask(s, c);
}

void closeConn(Server& s, Conn& c, const char* reason) {
    // A second call does nothing: only the first reason is logged and the close deadline is not
    // pushed back.
    if (c.closing) return;
    logLine("conn %llu %s closed: %s", (unsigned long long)c.id, c.peer.c_str(), reason);
    // A close alert is queued only while the TLS session has no error and the peer has not closed
    // it.
    if (c.tls->error.empty() && !c.tls->closed) c.tls->shutdown(c.out);
    c.closing = true;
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
    // Destroyed after the loop, since destroy erases from s.conns and would break the iteration.
    for (int fd : done) destroy(s, *s.conns[fd]);
    // Accepting that was paused on resource exhaustion resumes on every tick, whether or not
    // descriptors were freed.
    if (s.acceptPaused) {
        s.acceptPaused = false;
        s.loop.modify(s.listenFd, EPOLLIN);
    }
}

void closeAll(Server& s) {
    while (!s.conns.empty()) destroy(s, *s.conns.begin()->second);
    if (s.listenFd >= 0) {
        s.loop.remove(s.listenFd);
        ::close(s.listenFd);
        s.listenFd = -1;
    }
}
