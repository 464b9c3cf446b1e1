/*
 * Drives the web route in layers. The outer TlsClient carries HTTP and WebSocket frames, and an
 * inner TLS 1.3 client session runs over a pair of memory BIOs. flushInner drains outgoing inner
 * records from the write BIO and sends them as masked client frames, and feedInner or
 * recvControlFrame write incoming data frames into the read BIO. upgrade must succeed before
 * startInner, and startInner must run before send or recvPkt, which use the inner session. Outer
 * plaintext collects in `buffered` and inner plaintext in `plain`.
 */
#include "tests/support/web_client.h"

#include <chrono>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0, so a passed deadline reads as 0, which callers treat as a time-out.
int msLeft(Clock::time_point deadline) {
    return int(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - Clock::now()).count()));
}

bool isDataOpcode(int op) { return op == WsCont || op == WsText || op == WsBinary; }

}  // namespace

std::string upgradeRequest(std::string_view path, std::string_view key) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\n"
           "Connection: Upgrade\r\nSec-WebSocket-Key: " + std::string(key) +
           "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Parlenza/2.0\r\n\r\n";
}

// Each frame gets a fresh random mask.
std::string clientFrame(int opcode, std::string_view payload, bool fin, bool masked) {
    unsigned char mask[4];
    RAND_bytes(mask, sizeof mask);
    std::string f = wsEncodeFrame(opcode, payload, masked ? mask : nullptr);
    // The top bit of the first byte is FIN, so clearing it marks the frame as a non-final
    // fragment.
    if (!fin) f[0] = char(f[0] & 0x7f);
    return f;
}

bool WebClient::connect(int port, TlsClientOptions o) {
    if (!outer.connect(port, o)) {
        error = outer.error;
        return false;
    }
    return true;
}

// True only when recvBytes reported data (1), not on a time-out (0) or a close (-1).
bool WebClient::fill(int timeoutMs) { return outer.recvBytes(buffered, timeoutMs) > 0; }

std::optional<std::string> WebClient::readResponseHead(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The head keeps its blank line, and any bytes after it stay buffered for recvFrame.
        if (size_t end = buffered.find("\r\n\r\n"); end != std::string::npos) {
            std::string head = buffered.substr(0, end + 4);
            buffered.erase(0, end + 4);
            return head;
        }
        // A spent deadline returns at once, without another read.
        if (msLeft(deadline) == 0 || !fill(msLeft(deadline))) return std::nullopt;
    }
}

bool WebClient::upgrade() {
    if (!sendRaw(upgradeRequest())) return false;
    auto head = readResponseHead();
    // The status line must begin "HTTP/1.1 101 ". Otherwise `error` holds the whole head, or "no
    // response".
    if (!head || head->rfind("HTTP/1.1 101 ", 0) != 0) {
        error = head ? *head : "no response";
        return false;
    }
    return true;
}

std::optional<WsFrame> WebClient::recvFrame(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        WsFrame f;
        size_t used = 0;
        // On a frame, `used` is the number of bytes it took up in `buffered`. TooLong ends the
        // wait with nothing.
        switch (wsParseFrame(buffered, f, used)) {
        case WsParse::Frame:
            buffered.erase(0, used);
            return f;
        case WsParse::TooLong:
            return std::nullopt;
        case WsParse::NeedMore:
            break;
        }
        if (msLeft(deadline) == 0 || !fill(msLeft(deadline))) return std::nullopt;
    }
}

std::optional<WsFrame> WebClient::recvControlFrame(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto f = recvFrame(msLeft(deadline));
        if (!f || !isDataOpcode(f->opcode)) return f;
        // Data frames that arrive before the control frame are passed into the inner session
        // rather than dropped. Before startInner there is no session to take them, so this is an
        // error.
        if (!inner || BIO_write(SSL_get_rbio(inner), f->payload.data(), int(f->payload.size())) < 0) {
            error = "data frame outside the inner session";
            return std::nullopt;
        }
    }
}

// Collects every pending inner record first, then splits the bytes. With fragment 100 and 250
// bytes, it sends 100 under dataOpcode without FIN, 100 as a continuation without FIN, then 50 as
// a continuation with FIN, all in one write.
bool WebClient::flushInner() {
    BIO* wbio = SSL_get_wbio(inner);
    std::string bytes;
    char buf[16384];
    int n;
    while ((n = BIO_read(wbio, buf, sizeof buf)) > 0) bytes.append(buf, size_t(n));
    if (bytes.empty()) return true;
    std::string frames;
    std::string_view rest(bytes);
    int opcode = dataOpcode;
    while (!rest.empty()) {
        const size_t take = fragment ? std::min(fragment, rest.size()) : rest.size();
        frames += clientFrame(opcode, rest.substr(0, take), take == rest.size());
        rest.remove_prefix(take);
        opcode = WsCont;
    }
    return sendRaw(frames);
}

bool WebClient::feedInner(int timeoutMs) {
    auto f = recvFrame(timeoutMs);
    if (!f) return false;
    // A pong is skipped but returns true, so the caller keeps waiting.
    if (f->opcode == WsPong) return true;
    if (!isDataOpcode(f->opcode)) {
        error = "control frame " + std::to_string(f->opcode);
        return false;
    }
    // An empty payload succeeds without touching the BIO, because the check below needs a positive
    // write count.
    return f->payload.empty() ||
           BIO_write(SSL_get_rbio(inner), f->payload.data(), int(f->payload.size())) > 0;
}

bool WebClient::startInner(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    innerCtx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(innerCtx, TLS1_3_VERSION);
    SSL_CTX_set_verify(innerCtx, SSL_VERIFY_NONE, nullptr);
    inner = SSL_new(innerCtx);
    BIO* rbio = BIO_new(BIO_s_mem());
    // Makes an empty read BIO signal "retry" rather than end-of-file, so the handshake and reads
    // report WANT_READ until more frames are fed in.
    BIO_set_mem_eof_return(rbio, -1);
    SSL_set_bio(inner, rbio, BIO_new(BIO_s_mem()));
    SSL_set_connect_state(inner);
    SSL_set_tlsext_host_name(inner, "parlenza-app");
    // Each round flushes the handshake's output, even after success, so the final flight is sent.
    // While the session wants input, each round then feeds one more frame.
    for (;;) {
        const int r = SSL_do_handshake(inner);
        if (!flushInner()) return false;
        if (r == 1) return true;
        if (SSL_get_error(inner, r) != SSL_ERROR_WANT_READ) {
            char buf[256];
            ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
            ERR_clear_error();
            error = buf;
            return false;
        }
        if (!feedInner(msLeft(deadline))) return false;
    }
}

bool WebClient::sendInner(std::string_view bytes) {
    while (!bytes.empty()) {
        // Each write is capped at 1 MiB so the length fits the int argument. All records then go
        // out in one flush.
        const int n = SSL_write(inner, bytes.data(), int(std::min<size_t>(bytes.size(), 1 << 20)));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return flushInner();
}

std::optional<Pkt> WebClient::recvPkt(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string_view in(plain);
        auto r = reader.feed(in);
        plain.erase(0, plain.size() - in.size());
        if (r == FrameReader::Result::Frame) return decodePkt(reader.body());
        if (r == FrameReader::Result::BadLength) return std::nullopt;
        char buf[16384];
        // Reads only what the read BIO already holds. WANT_READ means one more frame must be fed
        // in.
        const int n = SSL_read(inner, buf, sizeof buf);
        if (n > 0) {
            plain.append(buf, size_t(n));
            continue;
        }
        if (SSL_get_error(inner, n) != SSL_ERROR_WANT_READ) return std::nullopt;
        if (!feedInner(msLeft(deadline))) return std::nullopt;
    }
}

// Freeing `inner` also frees both memory BIOs handed over by SSL_set_bio. The context is freed
// after it, and `outer` releases itself in its own destructor.
WebClient::~WebClient() {
    if (inner) SSL_free(inner);
    if (innerCtx) SSL_CTX_free(innerCtx);
}
