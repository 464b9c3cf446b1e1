/*
 * Runs a loopback listener on a background thread that accepts one connection at a time. In
 * CloseAtAccept mode each socket is closed right after accept; in Tls mode the thread completes a
 * server handshake with a freshly generated P-256 key and certificate, then hands the session to
 * the caller's script. start must run before stop. stop clears running, joins the thread, and only
 * then frees the listener and context, so the context outlives every session the thread creates.
 */
#include "tests/support/fake_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/fingerprint.h"
#include "server/transport/identity.h"

namespace {

// Port 0 is left in sin_port by the value-initialised address, so the kernel picks a free port,
// and getsockname reads it back into `port`. Returns -1 when bind or listen fails.
int listenLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

// The port was free a moment ago and, once closed, refuses connections until something else binds
// it.
int closedPort() {
    int port = 0;
    int fd = listenLoopback(port);
    ::close(fd);
    return port;
}

bool FakeTlsServer::start(Mode m, Script s, int minVersion) {
    mode = m;
    script = std::move(s);
    listenFd = listenLoopback(port);
    if (listenFd < 0) return false;
    if (mode == Mode::Tls) {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        X509* cert = makeSelfSignedCert(key);
        fingerprint = certFingerprint(cert);
        ctx = SSL_CTX_new(TLS_server_method());
        // A minVersion of 0 means a floor of TLS 1.2.
        SSL_CTX_set_min_proto_version(ctx, minVersion ? minVersion : TLS1_2_VERSION);
        // `tickets` is read here, so it must be set before start.
        SSL_CTX_set_num_tickets(ctx, size_t(tickets));
        SSL_CTX_use_certificate(ctx, cert);
        SSL_CTX_use_PrivateKey(ctx, key);
        // The context holds its own references after the two use calls, so the local ones are
        // released.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // Set before the thread starts, so the loop does not see false and exit at once.
    running = true;
    thread = std::thread([this] { run(); });
    return true;
}

void FakeTlsServer::run() {
    while (running) {
        pollfd p{listenFd, POLLIN, 0};
        // The 50 ms poll bounds how long stop waits for the loop to notice that running is false.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        ++accepted;
        if (mode == Mode::Tls) {
            // A five-second receive time-out, so a peer that stalls during the handshake or the
            // script cannot block the thread's reads indefinitely.
            timeval t{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1 && script) script(ssl);
            SSL_free(ssl);
            // Empties this thread's error queue, so errors from a failed handshake do not carry
            // over to the next connection.
            ERR_clear_error();
        }
        ::close(fd);
    }
}

void FakeTlsServer::stop() {
    running = false;
    if (thread.joinable()) thread.join();
    if (listenFd >= 0) ::close(listenFd);
    listenFd = -1;
    SSL_CTX_free(ctx);
    ctx = nullptr;
}

// Reads one byte at a time so it stops exactly at the blank line and consumes nothing after it. It
// stops at 8192 bytes or on a failed read, and writes `response` either way.
void answerHttp(SSL* ssl, const std::string& response) {
    std::string got;
    char c;
    while (got.find("\r\n\r\n") == std::string::npos && got.size() < 8192 && SSL_read(ssl, &c, 1) == 1)
        got.push_back(c);
    SSL_write(ssl, response.data(), int(response.size()));
}
