/*
 * Runs server-side TLS over two in-memory buffers instead of a socket, so the caller moves every
 * byte itself. receive feeds socket ciphertext in and returns decrypted data along with any TLS
 * replies in `wire`, send encrypts into `wire`, and shutdown queues a closing alert. Pipes are
 * built from a context made by makeServerContext, and failures leave text in `error` or set
 * `closed`.
 */
#include "server/tls_pipe.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

// Takes the oldest queued OpenSSL error and discards the rest; an empty queue gives a generic
// text.
std::string lastSslError() {
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

}  // namespace

SSL_CTX* makeServerContext(int minVersion, EVP_PKEY* key, X509* cert) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, minVersion);
    // Idle connections give their read and write buffers back.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

TlsPipe::TlsPipe(SSL_CTX* ctx) {
    ssl = SSL_new(ctx);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(in, -1);  // an empty input buffer means "want more", not EOF
    // The SSL object takes ownership of both memory buffers, so the destructor's SSL_free releases
    // them too.
    SSL_set_bio(ssl, in, out);
    SSL_set_accept_state(ssl);
}

TlsPipe::~TlsPipe() { SSL_free(ssl); }

void TlsPipe::drainOut(std::string& wire) {
    BIO* out = SSL_get_wbio(ssl);
    char buf[16384];
    int n;
    while ((n = BIO_read(out, buf, sizeof buf)) > 0) wire.append(buf, size_t(n));
}

// An empty `cipher` still runs the read loop, which drains data already buffered. SSL_read may
// also produce handshake replies or alerts, so the output buffer is drained on every stop.
bool TlsPipe::receive(std::string_view cipher, std::string& plain, std::string& wire) {
    if (!cipher.empty() && BIO_write(SSL_get_rbio(ssl), cipher.data(), int(cipher.size())) <= 0) {
        error = "out of memory";
        return false;
    }
    char buf[16384];
    for (;;) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n > 0) {
            plain.append(buf, size_t(n));
            continue;
        }
        int err = SSL_get_error(ssl, n);
        drainOut(wire);
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return true;
        if (err == SSL_ERROR_ZERO_RETURN) {
            closed = true;
            return false;
        }
        error = err == SSL_ERROR_SSL ? lastSslError() : "TLS failure";
        ERR_clear_error();
        return false;
    }
}

// Writes in slices of at most 1 MiB so each length fits an int, so a 2.5 MiB input takes three
// calls. On failure, whatever output exists is still drained.
bool TlsPipe::send(std::string_view plain, std::string& wire) {
    while (!plain.empty()) {
        int n = SSL_write(ssl, plain.data(), int(std::min<size_t>(plain.size(), 1 << 20)));
        if (n <= 0) {
            error = lastSslError();
            drainOut(wire);
            return false;
        }
        plain.remove_prefix(size_t(n));
    }
    drainOut(wire);
    return true;
}

void TlsPipe::shutdown(std::string& wire) {
    // SSL_shutdown's result is ignored and its errors are cleared, so later calls start with an
    // empty error queue.
    if (!handshakeDone()) return;
    SSL_shutdown(ssl);
    ERR_clear_error();
    drainOut(wire);
}

bool TlsPipe::handshakeDone() const { return SSL_is_init_finished(ssl); }

std::string TlsPipe::serverName() const {
    const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    return name ? name : "";
}
