// A blocking client of the server's web route, for tests: outer TLS, the HTTP upgrade,
// WebSocket frames, and the packet stream's TLS 1.3 session inside them (over memory BIOs).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <openssl/ssl.h>

#include "net/frame.h"
#include "net/pkt.h"
#include "net/ws_frame.h"
#include "tests/support/tls_client.h"

// The request the Parlenza client sends, with the RFC 6455 sample key.
constexpr const char* kSampleWsKey = "dGhlIHNhbXBsZSBub25jZQ==";
std::string upgradeRequest(std::string_view path = "/app", std::string_view key = kSampleWsKey);

// One client frame: masked unless `masked` is false; FIN as given.
std::string clientFrame(int opcode, std::string_view payload, bool fin = true, bool masked = true);

struct WebClient {
    TlsClient outer;
    std::string error;

    // How the inner session's bytes are framed: this opcode, split into fragments of at most
    // `fragment` bytes (0: one frame per write), later fragments as continuations.
    int dataOpcode = WsBinary;
    size_t fragment = 0;

    // Outer TLS 1.2 or 1.3 by default, server name "localhost".
    bool connect(int port, TlsClientOptions o = {.minVersion = TLS1_2_VERSION, .serverName = "localhost"});
    bool sendRaw(std::string_view bytes) { return outer.sendRaw(bytes); }
    // The response head through its blank line; bytes after it stay buffered for frames.
    std::optional<std::string> readResponseHead(int timeoutMs = 5000);
    // Sends upgradeRequest() and checks for 101.
    bool upgrade();
    // The next server frame; nothing on time-out, close or a malformed frame.
    std::optional<WsFrame> recvFrame(int timeoutMs = 5000);
    // The next control frame; data frames before it go to the inner session (an error
    // before it has started).
    std::optional<WsFrame> recvControlFrame(int timeoutMs = 5000);

    // The inner TLS 1.3 handshake, server name "parlenza-app".
    bool startInner(int timeoutMs = 5000);
    bool send(const Pkt& p) { return sendInner(encodePkt(p)); }
    bool sendInner(std::string_view plain);
    // The next packet; pongs are skipped, any other control frame ends it.
    std::optional<Pkt> recvPkt(int timeoutMs = 5000);
    bool waitClosed(int timeoutMs = 5000) { return outer.waitClosed(timeoutMs); }

    WebClient() = default;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;
    ~WebClient();

    SSL_CTX* innerCtx = nullptr;
    SSL* inner = nullptr;

private:
    std::string buffered;  // outer plaintext not yet parsed
    std::string plain;     // inner plaintext not yet framed
    FrameReader reader;
    bool fill(int timeoutMs);       // more outer plaintext; false on time-out or close
    bool flushInner();              // inner TLS output as frames
    bool feedInner(int timeoutMs);  // one data frame into the inner session
};
