/*
 * Runs an OpenSSL server session over two memory BIOs. receive writes ciphertext into the read
 * BIO, takes all the plaintext SSL_read yields, and collects whatever the session wants sent from
 * the write BIO. send and shutdown also leave their records in the caller's wire string.
 * makeServerContext builds the shared context, and requireTls13ForName adds a client-hello
 * callback that raises the minimum version per connection. Errors are taken off OpenSSL's error
 * queue and cleared, so they cannot show up in a later call.
 */
#include "server/transport/tls_pipe.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>

namespace {

// Reports only the earliest queued error and drops the rest; an empty queue gives a generic
// message.
std::string lastSslError() {
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// Host name entries of a client hello's server_name extension, checked against `want`
// (case-insensitive, as host names are).
bool helloNamesHost(const unsigned char* p, size_t len, std::string_view want) {
    if (len < 2) return false;
    // The extension holds a 2-byte list length, then entries of a 1-byte type, a 2-byte length and
    // the name. For example, 00 06 00 00 03 "a.b" gives listLen 6 and one entry with n 3, using 3
    // + 3 = 6 bytes.
    size_t listLen = (size_t(p[0]) << 8) | p[1];
    p += 2;
    // Clamping to the smaller of the bytes present and the declared list length keeps a false list
    // length from reading past the extension.
    len = std::min(len - 2, listLen);
    while (len >= 3) {
        const unsigned type = p[0];
        const size_t n = (size_t(p[1]) << 8) | p[2];
        // An entry that overruns the remaining bytes ends the search with false.
        if (n > len - 3) return false;
        std::string_view host(reinterpret_cast<const char*>(p + 3), n);
        if (type == TLSEXT_NAMETYPE_host_name && host.size() == want.size() &&
            std::equal(host.begin(), host.end(), want.begin(),
                       [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
            return true;
        p += 3 + n;
        len -= 3 + n;
    }
    return false;
}

// Runs before the protocol version is chosen, so raising the minimum here takes effect.
int onClientHello(SSL* ssl, int*, void* arg) {
    const unsigned char* ext = nullptr;
    size_t len = 0;
    // arg is the name pointer given to requireTls13ForName. Only this connection's minimum is
    // raised, and the callback always lets the hello through.
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_server_name, &ext, &len) == 1 &&
        helloNamesHost(ext, len, static_cast<const char*>(arg)))
        SSL_set_min_proto_version(ssl, TLS1_3_VERSION);
    return SSL_CLIENT_HELLO_SUCCESS;
}

}  // namespace

void requireTls13ForName(SSL_CTX* ctx, const char* name) {
    // The pointer itself is kept as the callback argument, not a copy of the string.
    SSL_CTX_set_client_hello_cb(ctx, onClientHello, const_cast<char*>(name));
}

SSL_CTX* makeServerContext(int minVersion, EVP_PKEY* key, X509* cert) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, minVersion);
    // Idle connections give their read and write buffers back.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    // Clients never resume sessions; tickets would only be unsolicited records after the
    // handshake that a blocking reader has to wade through.
    SSL_CTX_set_num_tickets(ctx, 0);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // If the certificate or key is refused, the half-built context is freed and null is returned.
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
    // SSL_set_bio hands both BIOs to the session, so SSL_free in the destructor releases them.
    SSL_set_bio(ssl, in, out);
    // Server role: the handshake advances inside the SSL_read calls in receive.
    SSL_set_accept_state(ssl);
}

TlsPipe::~TlsPipe() { SSL_free(ssl); }

void TlsPipe::drainOut(std::string& wire) {
    BIO* out = SSL_get_wbio(ssl);
    char buf[16384];
    int n;
    while ((n = BIO_read(out, buf, sizeof buf)) > 0) wire.append(buf, size_t(n));
}

bool TlsPipe::receive(std::string_view cipher, std::string& plain, std::string& wire) {
    // All of the ciphertext goes into the memory BIO at once. An empty `cipher` only retries the
    // read and flushes pending output.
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
        // Output is drained before any return, so handshake replies and alerts reach `wire` even
        // when receive fails.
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

bool TlsPipe::send(std::string_view plain, std::string& wire) {
    while (!plain.empty()) {
        // Chunks of at most 1 MiB keep the length within int.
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
    // Before the handshake finishes, nothing is queued. SSL_shutdown's result is ignored: only our
    // own close_notify is sent, without waiting for the peer's.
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
