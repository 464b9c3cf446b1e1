/*
 * Connects to a loopback port over TCP, performs a TLS client handshake without certificate
 * verification, and then reads and writes over the session. Incoming plaintext collects in
 * `buffered`. recv feeds that buffer to a FrameReader and decodes one packet per complete frame,
 * while recvBytes and waitClosed drain the same buffer raw. close frees the session, context and
 * socket and resets the buffer and reader, so connect can be called again on the same object.
 */
#include "tests/support/tls_client.h"

#include <chrono>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "net/sock.h"

#include "net/fingerprint.h"

bool TlsClient::connect(int port, const TlsClientOptions& o) {
    // Releases any previous connection first, so a reconnect does not leak it.
    close();
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure a valid fd is left in place for close to release later.
    if (fd == kBadSock || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        error = "tcp connect failed";
        return false;
    }
    sockNoDelay(fd);
    ctx = SSL_CTX_new(TLS_client_method());
    // The default minimum is TLS 1.3. For example, minVersion and maxVersion both set to
    // TLS1_2_VERSION force TLS 1.2.
    SSL_CTX_set_min_proto_version(ctx, o.minVersion ? o.minVersion : TLS1_3_VERSION);
    if (o.maxVersion) SSL_CTX_set_max_proto_version(ctx, o.maxVersion);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);  // identity is checked by fingerprint
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, int(fd));
    if (!o.serverName.empty()) SSL_set_tlsext_host_name(ssl, o.serverName.c_str());
    if (SSL_connect(ssl) != 1) {
        char buf[256];
        ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
        error = buf;
        ERR_clear_error();
        return false;
    }
    return true;
}

bool TlsClient::sendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        int n = SSL_write(ssl, bytes.data(), int(bytes.size()));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

int TlsClient::readSome(int timeoutMs) {
    // Bytes OpenSSL has already decrypted are invisible to a socket poll, so the poll is skipped
    // when any are pending.
    if (SSL_pending(ssl) == 0) {
        PollFd p{};
        p.fd = fd;
        p.events = POLLRDNORM;
        int r = sockPoll(&p, 1, timeoutMs);
        if (r == 0) return 0;
        if (r < 0) return -1;
    }
    char buf[16384];
    // One read returns at most one record's worth, up to 16 KiB.
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n > 0) {
        buffered.append(buf, size_t(n));
        return 1;
    }
    // Any result other than WANT_READ counts as closed or failed, including a clean close, which
    // returns zero.
    int err = SSL_get_error(ssl, n);
    ERR_clear_error();
    // A TLS 1.3 session ticket or similar arrived without application data.
    return err == SSL_ERROR_WANT_READ ? 1 : -1;
}

std::optional<Pkt> TlsClient::recv(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string_view in(buffered);
        auto r = reader.feed(in);
        // feed advances `in` past the bytes it consumed. With 10 bytes buffered and 4 left in
        // `in`, the first 6 are erased.
        buffered.erase(0, buffered.size() - in.size());
        if (r == FrameReader::Result::Frame) return decodePkt(reader.body());
        if (r == FrameReader::Result::BadLength) return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        // The remaining time is recomputed on each pass, so several reads together stay within
        // timeoutMs.
        if (left <= 0 || readSome(int(left)) <= 0) return std::nullopt;
    }
}

int TlsClient::recvBytes(std::string& into, int timeoutMs) {
    // Bytes left over from earlier reads are returned at once, without waiting.
    int r = buffered.empty() ? readSome(timeoutMs) : 1;
    into += buffered;
    buffered.clear();
    return r;
}

// Data that arrives is discarded. Only a -1 from readSome, meaning close or failure, counts as
// closed, and a time-out returns false.
bool TlsClient::waitClosed(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        int r = readSome(int(left));
        if (r < 0) return true;
        if (r == 0) return false;
        buffered.clear();
    }
}

std::string TlsClient::peerFingerprint() const {
    // The get1 call returns a new reference, which is released after the fingerprint is taken.
    X509* cert = ssl ? SSL_get1_peer_certificate(ssl) : nullptr;
    std::string fp = certFingerprint(cert);
    X509_free(cert);
    return fp;
}

std::string TlsClient::protocol() const { return ssl ? SSL_get_version(ssl) : ""; }

void TlsClient::close() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
    if (fd != kBadSock) sockClose(fd);
    ssl = nullptr;
    ctx = nullptr;
    fd = kBadSock;
    buffered.clear();
    // A fresh reader, so a partial frame from the old connection is not carried over to the next
    // one.
    reader = FrameReader();
}
