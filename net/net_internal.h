// Shared by the connection manager and the WebSocket bridge; not for other code.
#pragma once

#include <string>

#include "net/net.h"
#include "net/sock.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace Net {

inline constexpr const char* kCantResolve = "Can't resolve the server address.";
inline constexpr const char* kCantReach = "Can't reach the Parlenza server. Retrying...";
inline constexpr const char* kClosedByOther = "closed by the other side";

bool stopping();

// TCP connection to host:port within timeoutMs over up to eight addresses; a blocking socket,
// or kBadSock with `error` kCantResolve or kCantReach.
SockT tcpConnect(const std::string& host, int port, int timeoutMs, std::string& error);

// OpenSSL's reason for the first queued error, or "closed by the other side".
std::string tlsFailureReason();

// Opens the web route: a connected local socket carrying the tunnel, or kBadSock with `error`.
SockT wsBridge(std::string& error);

// Waits briefly for relay threads still running (at stop) and frees the web TLS context.
void stopBridges();

}  // namespace Net
