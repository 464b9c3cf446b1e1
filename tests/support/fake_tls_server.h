// A scripted endpoint on loopback for failure cases the real server never produces: it
// accepts connections one at a time and, per connection, closes at once, or completes a TLS
// handshake and runs a script on the session.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

struct FakeTlsServer {
    enum class Mode { CloseAtAccept, Tls };
    using Script = std::function<void(SSL*)>;

    // minVersion: e.g. TLS1_2_VERSION; the script runs after the handshake.
    bool start(Mode mode, Script script = {}, int minVersion = 0);
    void stop();
    ~FakeTlsServer() { stop(); }

    int tickets = 0;                 // session tickets sent after a TLS 1.3 handshake (set before start)
    int port = 0;
    std::string fingerprint;         // of the certificate it presents
    std::atomic<int> accepted{0};

private:
    int listenFd = -1;
    SSL_CTX* ctx = nullptr;
    Mode mode = Mode::Tls;
    Script script;
    std::atomic<bool> running{false};
    std::thread thread;
    void run();
};

// A port on loopback that nothing listens on (refuses connections).
int closedPort();

// Reads a WebSocket-free HTTP request header from the session and answers with `response`.
void answerHttp(SSL* ssl, const std::string& response);
