// Shared by the connection manager and the WebSocket bridge; not for other code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/net.h"
#include "net/sock.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace Net {

inline constexpr const char* kCantResolve = "Can't resolve the server address.";
inline constexpr const char* kCantReach = "Can't reach the Parlenza server. Retrying...";
inline constexpr const char* kClosedByOther = "closed by the other side";

bool stopping();

// Waits on a stalled peer are cut into slices this long, so a stop is noticed within one.
constexpr int kPollSliceMs = 250;
// Bytes handed to one TLS write: one record, so reading resumes between pieces.
constexpr size_t kTlsPiece = 16384;

enum class IoWait { Read, Write, Failed };

// The direction a TLS call that returned `result` (<= 0) waits for, or Failed.
IoWait tlsWaitFor(SSL* ssl, int result);

// Polls `s` for `dir` in slices; false at the deadline, on a stop or a poll error.
bool waitSocket(SockT s, IoWait dir, std::chrono::steady_clock::time_point deadline);

// Client handshake on a non-blocking socket within timeoutMs (false on failure or stop).
bool tlsHandshake(SSL* ssl, SockT s, int timeoutMs);

// Writes all of `bytes` on a non-blocking socket within timeoutMs.
bool tlsWriteAll(SSL* ssl, SockT s, std::string_view bytes, int timeoutMs);

// Partial writes and moving write buffers, as the non-blocking loops need.
void tlsNonBlocking(SSL* ssl);

// Capacity of the connection's frame buffer after its last read (for tests).
int64_t frameBufferCapacity();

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
