/*
 * Handles one web-route connection. webReceive first gathers the HTTP request head and answers the
 * upgrade. After that it passes everything through the WebSocket reader, whose data payloads feed
 * the inner TlsPipe, and the inner output goes back in unmasked binary frames. webSend adds
 * outgoing inner records and webClose queues the closing frames. All output is appended to toPeer
 * for the outer layer, and closeSent records that a close frame is already queued.
 */
#include "server/transport/web_route.h"

#include <algorithm>

#include "net/ws_frame.h"
#include "server/transport/http_upgrade.h"

namespace {

// Server frames are unmasked binary frames of at most kWsOutChunk bytes each.
void appendFrames(std::string_view bytes, std::string& toPeer) {
    while (!bytes.empty()) {
        // For example, 2.5 MiB of wire output becomes frames of 1 MiB, 1 MiB and 0.5 MiB.
        const size_t n = std::min(bytes.size(), kWsOutChunk);
        toPeer += wsEncodeFrame(WsBinary, bytes.substr(0, n), nullptr);
        bytes.remove_prefix(n);
    }
}

void appendClose(WebRoute& w, uint16_t code, std::string& toPeer) {
    // The status code goes big-endian: 1000 becomes the bytes 0x03 0xE8.
    const char payload[2] = {char(code >> 8), char(code & 0xff)};
    toPeer += wsEncodeFrame(WsClose, std::string_view(payload, 2), nullptr);
    w.closeSent = true;
}

// Inner TLS bytes from data frames: decrypted into `plain`; the inner session's own output
// (handshake, alerts) goes back framed.
bool feedInner(WebRoute& w, std::string_view cipher, std::string& plain, std::string& toPeer,
               std::string& why) {
    std::string wire;
    const bool ok = w.inner.receive(cipher, plain, wire);
    // The inner output is framed even when receive failed, so a TLS alert still reaches the peer.
    appendFrames(wire, toPeer);
    if (!ok) why = w.inner.closed ? "closed by peer" : "TLS: " + w.inner.error;
    return ok;
}

bool readFrames(WebRoute& w, std::string_view in, std::string& plain, std::string& toPeer,
                std::string& why) {
    std::string data;
    for (;;) {
        const WsStep step = wsRead(w.ws, in, data);
        // Data read before a control frame or a bad frame is decrypted first, keeping the stream
        // in order.
        if (!data.empty() && !feedInner(w, data, plain, toPeer, why)) return false;
        data.clear();
        if (step == WsStep::NeedMore) return true;
        if (step == WsStep::Bad) {
            why = "WebSocket: " + w.ws.error;
            return false;
        }
        // A ping's payload is echoed in the pong. Pongs match neither branch and reading simply
        // continues.
        if (w.ws.controlOpcode == WsPing) {
            toPeer += wsEncodeFrame(WsPong, w.ws.control, nullptr);
        } else if (w.ws.controlOpcode == WsClose) {
            // Echo the peer's status code, as the closing handshake asks.
            const std::string_view body(w.ws.control);
            // Only the two status bytes are echoed. A body shorter than two bytes gives an empty
            // close body.
            toPeer += wsEncodeFrame(WsClose, body.substr(0, body.size() >= 2 ? 2 : 0), nullptr);
            w.closeSent = true;
            why = "WebSocket close";
            return false;
        }
    }
}

}  // namespace

bool webReceive(WebRoute& w, std::string_view in, std::string& plain, std::string& toPeer,
                std::string& why) {
    if (w.upgraded) return readFrames(w, in, plain, toPeer, why);

    // The head never grows past the limit; bytes after its blank line are WebSocket frames
    // the client sent without waiting for the answer.
    const size_t before = w.head.size();
    // `take` caps the head at kMaxRequestHead, and any bytes beyond the cap stay in `in`.
    const size_t take = std::min(in.size(), kMaxRequestHead - before);
    w.head.append(in.substr(0, take));
    in.remove_prefix(take);
    // A result of 0 means the blank line has not arrived yet.
    const size_t end = requestHeadLength(w.head);
    if (end == 0) {
        if (w.head.size() < kMaxRequestHead) return true;
        // The head reached the limit without a blank line, so the request is refused with 400.
        toPeer += refusalResponse(400);
        why = "HTTP: request head above 8 KiB";
        return false;
    }
    const UpgradeAnswer answer = answerUpgrade(std::string_view(w.head).substr(0, end));
    toPeer += answer.response;
    if (answer.status != 101) {
        why = "HTTP " + std::to_string(answer.status) + ": " + answer.why;
        return false;
    }
    w.upgraded = true;
    // `rest` is the bytes after the blank line plus the input left over from the cap. Together
    // they are the first frames.
    std::string rest = w.head.substr(end);
    rest.append(in);
    // The head buffer is released once it has been answered.
    w.head = std::string();
    return readFrames(w, rest, plain, toPeer, why);
}

bool webSend(WebRoute& w, std::string_view bytes, std::string& toPeer, std::string& why) {
    std::string wire;
    const bool ok = w.inner.send(bytes, wire);
    appendFrames(wire, toPeer);
    if (!ok) why = "TLS: " + w.inner.error;
    return ok;
}

void webClose(WebRoute& w, std::string& toPeer) {
    // Nothing is sent before the upgrade or after a close frame is already queued.
    if (!w.upgraded || w.closeSent) return;
    // The inner close_notify goes out only when the inner session has neither failed nor been
    // closed by the peer.
    if (w.inner.error.empty() && !w.inner.closed) {
        std::string wire;
        w.inner.shutdown(wire);
        appendFrames(wire, toPeer);
    }
    // The close code is the reader's code when it gave up on a client frame, otherwise 1000.
    appendClose(w, w.ws.error.empty() ? kWsCloseNormal : w.ws.closeCode, toPeer);
}
