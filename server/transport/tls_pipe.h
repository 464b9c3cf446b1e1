// TLS over memory buffers: ciphertext in and out as byte strings, so the same code serves a
// socket and a stream carried inside another protocol.
#pragma once

#include <string>
#include <string_view>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

struct TlsPipe {
    explicit TlsPipe(SSL_CTX* ctx);
    ~TlsPipe();
    TlsPipe(const TlsPipe&) = delete;
    TlsPipe& operator=(const TlsPipe&) = delete;

    // Feeds received ciphertext; appends decrypted bytes to `plain` and bytes to send to `wire`.
    // False on a TLS failure (`error` set) or when the peer closed (`closed` set).
    bool receive(std::string_view cipher, std::string& plain, std::string& wire);
    // Encrypts `plain` (only once the handshake is done) into `wire`.
    bool send(std::string_view plain, std::string& wire);

    // Queues a close_notify alert into `wire` (after a completed handshake).
    void shutdown(std::string& wire);

    bool handshakeDone() const;
    std::string serverName() const;  // SNI sent by the client, empty when none

    SSL* ssl = nullptr;
    bool closed = false;
    std::string error;

private:
    void drainOut(std::string& wire);
};

// Server context with the given minimum protocol version (TLS1_2_VERSION or TLS1_3_VERSION).
SSL_CTX* makeServerContext(int minVersion, struct evp_pkey_st* key, struct x509_st* cert);

// Makes the context refuse anything below TLS 1.3 to clients asking for server name `name`
// (a string that outlives the context), while other names keep the context's minimum.
void requireTls13ForName(SSL_CTX* ctx, const char* name);
