// A scripted TLS 1.3 peer on loopback for the Windows connection tests, with the fixture
// server's key (so the server's pin fits it): one connection at a time, a script per connection.
#pragma once

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <optional>
#include <string>
#include <thread>

#include "net/frame.h"
#include "net/pkt.h"
#include "tests/support/ssl_blocking.h"
#include "tests/windows/win_support.h"

using Clock = std::chrono::steady_clock;

inline int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A TLS 1.3 peer on loopback with the fixture server's key, so its pin is the server's. It
// takes one connection at a time and runs the script on it; the socket blocks, reads wait at
// most 5 s.
struct TlsPeer {
    using Script = std::function<void(SSL*)>;
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    SSL_CTX* ctx = nullptr;
    Script script;
    std::atomic<bool> running{false};
    std::thread thread;

    bool start(int tickets, Script s) {
        script = std::move(s);
        BIO* keyFile = BIO_new_file((gServer.dir + "/data/server.key").c_str(), "r");
        BIO* certFile = BIO_new_file((gServer.dir + "/data/server.crt").c_str(), "r");
        EVP_PKEY* key = keyFile ? PEM_read_bio_PrivateKey(keyFile, nullptr, nullptr, nullptr) : nullptr;
        X509* cert = certFile ? PEM_read_bio_X509(certFile, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(keyFile);
        BIO_free(certFile);
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
        SSL_CTX_set_num_tickets(ctx, size_t(tickets));
        const bool ok = key && cert && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
        X509_free(cert);
        EVP_PKEY_free(key);
        if (!ok) return false;
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0) return false;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        running = true;
        thread = std::thread([this] { run(); });
        return true;
    }
    void run() {
        while (running) {
            WSAPOLLFD p{listener, POLLRDNORM, 0};
            if (WSAPoll(&p, 1, 50) <= 0) continue;
            SOCKET fd = ::accept(listener, nullptr, nullptr);
            if (fd == INVALID_SOCKET) continue;
            DWORD timeout = 5000;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, int(fd));
            if (SSL_accept(ssl) == 1) script(ssl);
            SSL_free(ssl);
            ::closesocket(fd);
        }
    }
    ~TlsPeer() {
        running = false;
        if (thread.joinable()) thread.join();
        if (listener != INVALID_SOCKET) ::closesocket(listener);
        SSL_CTX_free(ctx);
    }
};

// The next packet from the client within `ms`, keep-alive pings skipped.
inline std::optional<Pkt> peerNext(SSL* ssl, int ms) {
    const auto start = Clock::now();
    while (msSince(start) < ms) {
        if (SSL_pending(ssl) == 0) {
            WSAPOLLFD p{SOCKET(SSL_get_fd(ssl)), POLLRDNORM, 0};
            if (WSAPoll(&p, 1, int(std::max<int64_t>(1, ms - msSince(start)))) <= 0) return std::nullopt;
        }
        unsigned char head[4];
        if (!sslReadExact(ssl, reinterpret_cast<char*>(head), 4)) return std::nullopt;
        std::string body(readBe32(head), '\0');
        if (body.empty() || !sslReadExact(ssl, body.data(), body.size())) return std::nullopt;
        auto p = decodePkt(body);
        if (!p || p->type != "ping") return p;
    }
    return std::nullopt;
}
