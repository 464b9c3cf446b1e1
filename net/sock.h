// The few places where Winsock and BSD sockets differ only in names.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SockT = SOCKET;
using PollFd = WSAPOLLFD;
// Sockets are compared against this value to detect a failed socket or accept call.
constexpr SockT kBadSock = INVALID_SOCKET;
inline int sockClose(SockT s) { return ::closesocket(s); }
inline int sockPoll(PollFd* fds, unsigned n, int timeoutMs) { return ::WSAPoll(fds, ULONG(n), timeoutMs); }
inline int sockError() { return ::WSAGetLastError(); }
// Winsock reports a non-blocking operation that cannot finish yet as either of these codes.
inline bool sockInProgress(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
inline bool sockSetBlocking(SockT s, bool blocking) {
    // For FIONBIO, a nonzero value selects non-blocking mode and zero selects blocking.
    u_long nb = blocking ? 0 : 1;
    return ::ioctlsocket(s, FIONBIO, &nb) == 0;
}
inline void sockSetTimeouts(SockT s, int ms) {
    // Winsock takes these timeouts as a DWORD of milliseconds. The same value is applied to both
    // receives and sends.
    DWORD t = DWORD(ms);
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof t);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&t), sizeof t);
}
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using SockT = int;
using PollFd = pollfd;
constexpr SockT kBadSock = -1;
#ifndef POLLRDNORM
// Falls back to POLLIN where the headers do not define POLLRDNORM.
#define POLLRDNORM POLLIN
#endif
inline int sockClose(SockT s) { return ::close(s); }
inline int sockPoll(PollFd* fds, unsigned n, int timeoutMs) { return ::poll(fds, nfds_t(n), timeoutMs); }
inline int sockError() { return errno; }
inline bool sockInProgress(int err) { return err == EINPROGRESS || err == EWOULDBLOCK; }
inline bool sockSetBlocking(SockT s, bool blocking) {
    // The current flags are read first so that only O_NONBLOCK changes. A failure of either fcntl
    // call returns false.
    int fl = ::fcntl(s, F_GETFL);
    return fl >= 0 && ::fcntl(s, F_SETFL, blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK)) == 0;
}
inline void sockSetTimeouts(SockT s, int ms) {
    // Milliseconds are split into seconds and microseconds, so 1500 becomes 1 s and 500000 µs.
    timeval t{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}
#endif

// Disables Nagle's delay so small writes go out at once. The int is passed as const char* to fit
// Winsock's signature.
inline void sockNoDelay(SockT s) {
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}
