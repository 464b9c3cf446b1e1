// TLS over non-blocking sockets: waiting for the direction TLS asks in short slices, so a
// stop request is noticed quickly while a peer stalls.
#include <algorithm>
#include <chrono>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "net/net_internal.h"

namespace Net {

namespace {

using Clock = std::chrono::steady_clock;

int64_t msLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

IoWait tlsWaitFor(SSL* ssl, int result) {
    switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ: return IoWait::Read;
    case SSL_ERROR_WANT_WRITE: return IoWait::Write;
    default: return IoWait::Failed;
    }
}

bool waitSocket(SockT s, IoWait dir, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (stopping()) return false;
        const int64_t left = msLeft(deadline);
        if (left <= 0) return false;
        PollFd p{};
        p.fd = s;
        p.events = dir == IoWait::Write ? POLLWRNORM : POLLRDNORM;
        const int r = sockPoll(&p, 1, int(std::min<int64_t>(left, kPollSliceMs)));
        if (r < 0) return false;
        if (r > 0) return true;  // ready, or an error the next TLS call reports
    }
}

bool tlsHandshake(SSL* ssl, SockT s, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int r = SSL_connect(ssl);
        if (r == 1) return true;
        const IoWait dir = tlsWaitFor(ssl, r);
        if (dir == IoWait::Failed || !waitSocket(s, dir, deadline)) return false;
    }
}

bool tlsWriteAll(SSL* ssl, SockT s, std::string_view bytes, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty()) {
        const int n = SSL_write(ssl, bytes.data(), int(std::min<size_t>(bytes.size(), kTlsPiece)));
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
            continue;
        }
        const IoWait dir = tlsWaitFor(ssl, n);
        if (dir == IoWait::Failed || !waitSocket(s, dir, deadline)) return false;
    }
    return true;
}

void tlsNonBlocking(SSL* ssl) {
    // Write calls return after each record, and a retried write may pass the same bytes from
    // another address (the queue's strings move).
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

}  // namespace Net
