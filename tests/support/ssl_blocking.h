// Whole writes and exact reads over a blocking TLS connection, for scripted peers.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <string_view>

inline bool sslWriteAll(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = SSL_write(ssl, bytes.data(), int(bytes.size()));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

inline bool sslReadExact(SSL* ssl, char* out, size_t n) {
    while (n > 0) {
        const int r = SSL_read(ssl, out, int(n));
        if (r <= 0) return false;
        out += r;
        n -= size_t(r);
    }
    return true;
}
