// A blocking TLS client speaking packet frames, for tests against the real server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/frame.h"
#include "net/sock.h"
#include "net/pkt.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

struct TlsClientOptions {
    int minVersion = 0;            // 0 = TLS 1.3
    int maxVersion = 0;            // 0 = no limit
    std::string serverName = "parlenza-app";  // empty sends no SNI
};

struct TlsClient {
    SockT fd = kBadSock;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    std::string error;

    bool connect(int port, const TlsClientOptions& o = {});
    bool send(const Pkt& p) { return sendRaw(encodePkt(p)); }
    bool sendRaw(std::string_view bytes);
    // The next packet within the time-out; nothing on time-out, close or a bad frame.
    std::optional<Pkt> recv(int timeoutMs = 5000);
    // Appends whatever bytes arrive next, unframed, to `into`: 1 data, 0 time-out, -1 closed.
    int recvBytes(std::string& into, int timeoutMs);
    // Reads until the server closes the connection; true when it did within the time-out.
    bool waitClosed(int timeoutMs = 5000);
    std::string peerFingerprint() const;
    std::string protocol() const;
    void close();
    ~TlsClient() { close(); }

private:
    FrameReader reader;
    std::string buffered;
    // Reads some bytes into `buffered`; 1 data, 0 time-out, -1 closed or failed.
    int readSome(int timeoutMs);
};
