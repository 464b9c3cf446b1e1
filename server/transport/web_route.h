// The web route's layers between the outer TLS and the packet stream: the HTTP upgrade of
// GET /app, then WebSocket frames carrying the packet stream's own TLS 1.3 session. Works on
// byte strings only: the connection code owns the socket and the outer TLS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/transport/tls_pipe.h"
#include "server/transport/ws_reader.h"

// Largest WebSocket frame the server sends; longer output is split.
constexpr size_t kWsOutChunk = 1u << 20;

struct WebRoute {
    explicit WebRoute(SSL_CTX* packetCtx) : inner(packetCtx) {}

    bool upgraded = false;
    std::string head;      // request bytes until its blank line
    WsReader ws;
    TlsPipe inner;         // the packet stream's TLS, inside the WebSocket frames
    bool closeSent = false;  // a close frame is queued: no frame may follow
};

// Handles plaintext from the outer TLS. Packet-stream bytes are appended to `plain`, bytes for
// the outer TLS to `toPeer`. False when the connection must close (`why` says why); whatever
// is in `toPeer` (a refusal, a close frame, a TLS alert) is still to be sent.
bool webReceive(WebRoute& w, std::string_view in, std::string& plain, std::string& toPeer,
                std::string& why);

// Encrypts packet-stream bytes and frames them into `toPeer`. False on a TLS failure.
bool webSend(WebRoute& w, std::string_view bytes, std::string& toPeer, std::string& why);

// Queues the end of an upgraded route: the inner close_notify (when the inner session is
// sound) and a close frame, 1000 or the code of the rule a client frame broke.
void webClose(WebRoute& w, std::string& toPeer);
