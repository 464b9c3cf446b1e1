// TCP connection within a time-out, racing up to eight resolved addresses.
#include <chrono>
#include <vector>

#include "net/net_internal.h"

namespace Net {

SockT tcpConnect(const std::string& host, int port, int timeoutMs, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
        if (res) ::freeaddrinfo(res);
        error = kCantResolve;
        return kBadSock;
    }
    std::vector<SockT> pending;
    int tried = 0;
    for (addrinfo* a = res; a && tried < 8; a = a->ai_next, ++tried) {
        SockT s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == kBadSock) continue;
        sockSetBlocking(s, false);
        if (::connect(s, a->ai_addr, socklen_t(a->ai_addrlen)) != 0 && !sockInProgress(sockError())) {
            sockClose(s);
            continue;
        }
        pending.push_back(s);
    }
    ::freeaddrinfo(res);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SockT winner = kBadSock;
    while (!pending.empty() && winner == kBadSock && !stopping()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        std::vector<PollFd> fds(pending.size());
        for (size_t i = 0; i < pending.size(); ++i) {
            fds[i].fd = pending[i];
            fds[i].events = POLLWRNORM;
        }
        if (sockPoll(fds.data(), unsigned(fds.size()), int(std::min<int64_t>(left, 250))) < 0) break;
        std::vector<SockT> still;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) {
                still.push_back(pending[i]);
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(pending[i], SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
            if (winner == kBadSock && (fds[i].revents & POLLWRNORM) && err == 0) winner = pending[i];
            else sockClose(pending[i]);
        }
        pending.swap(still);
    }
    for (SockT s : pending) sockClose(s);
    if (winner == kBadSock) {
        error = kCantReach;
        return kBadSock;
    }
    sockSetBlocking(winner, true);
    return winner;
}

}  // namespace Net
