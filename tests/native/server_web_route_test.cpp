// The web route: the HTTP upgrade of GET /app, WebSocket frames carrying the packet stream's
// own TLS 1.3 session, port sharing, and the same flow control as the packet port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "server/transport/http_upgrade.h"
#include "server/transport/ws_reader.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_client.h"

namespace {

using namespace std::chrono_literals;

// RFC 6455's worked example (also checked with the openssl command line): this key must be
// answered with this accept value.
constexpr const char* kSampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// The request line, a Host header, and the given headers, each ending in CRLF. The final CRLF
// makes the blank line that ends the head.
std::string withHeaders(std::string_view requestLine, std::string_view headers) {
    return std::string(requestLine) + "\r\nHost: x\r\n" + std::string(headers) + "\r\n";
}

// Each required upgrade header once. Cases append a second key or a junk line to it.
constexpr const char* kGoodHeaders =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n";

TEST(ServerWebUpgrade, AnswersRequestsByTheRules) {
    const std::string exact = upgradeRequest();
    // The head length runs through the blank line and leaves out the pipelined bytes after it. A
    // head that is one byte short gives 0, meaning not complete yet.
    ASSERT_EQ(requestHeadLength(exact + "pipelined"), exact.size());
    EXPECT_EQ(requestHeadLength(exact.substr(0, exact.size() - 1)), 0u);

    // upgradeRequest carries the sample key, so its answer must contain kSampleAccept.
    const UpgradeAnswer ok = answerUpgrade(exact);
    EXPECT_EQ(ok.status, 101);
    EXPECT_EQ(ok.response, std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                       "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                               kSampleAccept + "\r\n\r\n");

    struct Case { const char* name; std::string request; int status; };
    const Case cases[] = {
        {"query ignored", withHeaders("GET /app?v=2 HTTP/1.1", kGoodHeaders), 101},
        {"names and tokens in any case, token lists",
         withHeaders("GET /app HTTP/1.1", "upgrade: WebSocket\r\nconnection: keep-alive, UPGRADE\r\n"
                                          "sec-websocket-key:  abc \r\nsec-websocket-version: 13\r\n"),
         101},
        {"other path", withHeaders("GET /other HTTP/1.1", kGoodHeaders), 404},
        {"path below /app", withHeaders("GET /app/x HTTP/1.1", kGoodHeaders), 404},
        {"root", withHeaders("GET / HTTP/1.1", kGoodHeaders), 404},
        {"POST", withHeaders("POST /app HTTP/1.1", kGoodHeaders), 400},
        {"HTTP/1.0", withHeaders("GET /app HTTP/1.0", kGoodHeaders), 400},
        {"bad request line", withHeaders("GET  /app HTTP/1.1", kGoodHeaders), 400},
        {"no Upgrade", withHeaders("GET /app HTTP/1.1", "Connection: Upgrade\r\nSec-WebSocket-Key: k\r\n"
                                                        "Sec-WebSocket-Version: 13\r\n"), 400},
        {"Upgrade to something else",
         withHeaders("GET /app HTTP/1.1", "Upgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n"
                                          "Sec-WebSocket-Version: 13\r\n"), 400},
        {"Connection without upgrade",
         withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: keep-alive\r\n"
                                          "Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 13\r\n"), 400},
        {"no key", withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                    "Sec-WebSocket-Version: 13\r\n"), 400},
        {"empty key", withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                       "Sec-WebSocket-Key: \r\nSec-WebSocket-Version: 13\r\n"), 400},
        {"two keys", withHeaders("GET /app HTTP/1.1", std::string(kGoodHeaders) + "Sec-WebSocket-Key: b\r\n"), 400},
        {"version 8", withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                       "Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 8\r\n"), 400},
        {"no version", withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                        "Sec-WebSocket-Key: k\r\n"), 400},
        {"header without colon", withHeaders("GET /app HTTP/1.1", std::string(kGoodHeaders) + "Junk\r\n"), 400},
        {"folded header", withHeaders("GET /app HTTP/1.1", std::string(kGoodHeaders) + " folded: x\r\n"), 400},
    };
    // Every refusal gives a reason, a status line fitting the case, an empty body and Connection:
    // close. rfind at position 0 tests whether the text starts with the status line.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const UpgradeAnswer a = answerUpgrade(k.request);
        EXPECT_EQ(a.status, k.status) << a.why;
        if (k.status == 101) continue;
        EXPECT_FALSE(a.why.empty());
        EXPECT_EQ(a.response.rfind(k.status == 404 ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 400 Bad Request\r\n", 0), 0u);
        EXPECT_NE(a.response.find("\r\nContent-Length: 0\r\n"), std::string::npos);
        EXPECT_NE(a.response.find("\r\nConnection: close\r\n"), std::string::npos);
    }
    // A client speaking another version learns which one is spoken here.
    const std::string v8 = withHeaders("GET /app HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                            "Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 8\r\n");
    // The refusal of version 8 names version 13 as the one this server speaks.
    EXPECT_NE(answerUpgrade(v8).response.find("\r\nSec-WebSocket-Version: 13\r\n"), std::string::npos);
}

// data collects the payload of data frames across frames. controls records each control frame as
// opcode and payload, in order. last holds wsRead's latest result.
struct ReadOut {
    std::string data;
    std::vector<std::pair<int, std::string>> controls;
    WsStep last = WsStep::NeedMore;
    WsReader reader;
};

// Feeds `stream` to a reader in pieces of `piece` bytes.
void readAll(std::string_view stream, size_t piece, ReadOut& out) {
    while (!stream.empty() && out.last != WsStep::Bad) {
        std::string_view in = stream.substr(0, piece);
        stream.remove_prefix(in.size());
        while ((out.last = wsRead(out.reader, in, out.data)) == WsStep::Control)
            out.controls.emplace_back(out.reader.controlOpcode, out.reader.control);
    }
}

TEST(ServerWsReader, StreamsPayloadsWhateverTheSplit) {
    // 70,000 bytes is above 65,535, so the frame needs the 64-bit length form. The varied byte
    // pattern makes any misplaced byte change the result.
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    // A binary message split into four fragments, with a ping between fragments and an empty final
    // continuation. It is followed by a frame with a reserved opcode that must be skipped, a pong,
    // a text frame and a close.
    const std::string stream = clientFrame(WsBinary, "hello ", false) + clientFrame(WsPing, "p1") +
                               clientFrame(WsCont, big, false) + clientFrame(WsCont, "") +
                               clientFrame(3, "reserved opcode: skipped") + clientFrame(WsPong, "") +
                               clientFrame(WsText, "tail") + clientFrame(WsClose, "\x03\xe8");
    const std::vector<std::pair<int, std::string>> controls = {
        {WsPing, "p1"}, {WsPong, ""}, {WsClose, "\x03\xe8"}};
    // Pieces of 1, 3 and 5 bytes split headers and mask keys in every place. The last size gives
    // the whole stream in one piece.
    for (size_t piece : {size_t(1), size_t(3), size_t(5), size_t(16370), stream.size()}) {
        SCOPED_TRACE(piece);
        ReadOut out;
        readAll(stream, piece, out);
        EXPECT_EQ(out.last, WsStep::NeedMore) << out.reader.error;
        // EXPECT_TRUE keeps a failure from printing strings of 70,000 bytes.
        EXPECT_TRUE(out.data == "hello " + big + "tail");
        EXPECT_EQ(out.controls, controls);
    }
}

TEST(ServerWsReader, RejectsFramesBreakingTheRulesFromTheirHeader) {
    // A final binary frame header with the mask bit set and length code 127. It is followed by an
    // 8-byte big-endian length and the mask key "mask", with no payload.
    auto header64 = [](uint64_t n) {
        std::string h = {char(0x82), char(0x80 | 127)};
        for (int i = 7; i >= 0; --i) h.push_back(char(n >> (8 * i)));
        return h + "mask";
    };
    std::string rsv = clientFrame(WsBinary, "x");
    // Sets one of the reserved header bits.
    rsv[0] = char(rsv[0] | 0x40);
    struct Case { const char* name; std::string bytes; const char* error; uint16_t code; };
    const Case cases[] = {
        {"unmasked", clientFrame(WsBinary, "payload", true, false).substr(0, 2), "unmasked frame", kWsCloseProtocol},
        {"reserved bit", rsv, "reserved bits set", kWsCloseProtocol},
        {"long ping", clientFrame(WsPing, std::string(126, 'p')).substr(0, 2), "malformed control frame", kWsCloseProtocol},
        {"fragmented close", clientFrame(WsClose, "", false), "malformed control frame", kWsCloseProtocol},
        {"above 64 MiB", header64(kWsMaxPayload + 1), "frame above 64 MiB", kWsCloseTooBig},
        {"far above", header64(~0ull), "frame above 64 MiB", kWsCloseTooBig},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ReadOut out;
        readAll(k.bytes, k.bytes.size(), out);
        EXPECT_EQ(out.last, WsStep::Bad);
        EXPECT_EQ(out.reader.error, k.error);
        EXPECT_EQ(out.reader.closeCode, k.code);
        std::string_view more = "\x82\x80mask";
        // After Bad the reader stays Bad, even when it is given a well-formed header.
        EXPECT_EQ(wsRead(out.reader, more, out.data), WsStep::Bad);  // nothing is read after
    }
    ReadOut atLimit;
    // A frame of exactly kWsMaxPayload is accepted. Its first 12 payload bytes are handed on at
    // once, before the rest of the frame arrives.
    readAll(header64(kWsMaxPayload) + "some payload", 64, atLimit);
    EXPECT_EQ(atLimit.last, WsStep::NeedMore);
    EXPECT_EQ(atLimit.data.size(), 12u);
}

struct ServerWebRoute : ::testing::Test {
    TempDir tmp;
    ServerProcess server;
    void startServer(const std::vector<std::string>& extra) {
        ASSERT_TRUE(server.start(tmp / "data", extra)) << server.log();
    }
    void expectLogged(const std::string& text) {
        EXPECT_NE(server.log().find(text), std::string::npos) << "log lacks \"" << text << "\":\n" << server.log();
    }
};

// Upgrade, inner session, ping and hello: the packet stream over the web route.
void expectPacketStream(WebClient& c) {
    ASSERT_TRUE(c.startInner()) << c.error;
    EXPECT_STREQ(SSL_get_version(c.inner), "TLSv1.3");
    ASSERT_TRUE(c.send(Pkt("ping")));
    auto pong = c.recvPkt();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->type, "pong");
    Pkt hello("hello");
    hello.set("client", "Parlenza/2.0").set("ver", int32_t(9));
    ASSERT_TRUE(c.send(hello));
    auto ok = c.recvPkt();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->type, "hello_ok");
    EXPECT_EQ(ok->get("mail"), "1");
}

void connectAndUpgrade(WebClient& c, int port) {
    ASSERT_TRUE(c.connect(port)) << c.error;
    ASSERT_TRUE(c.upgrade()) << c.error;
}

TEST_F(ServerWebRoute, CarriesThePacketStreamOverTls12AndTls13) {
    // With "any", the web route listens on its own port, different from the packet port.
    startServer({"--ws-port", "any"});
    ASSERT_GT(server.wsPort, 0);
    ASSERT_NE(server.wsPort, server.port);
    for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        WebClient c;
        ASSERT_TRUE(c.connect(server.wsPort, {.minVersion = version, .maxVersion = version,
                                              .serverName = "localhost"})) << c.error;
        // The outer TLS may be 1.2 or 1.3 and uses the same certificate as the packet port.
        EXPECT_EQ(c.outer.protocol(), version == TLS1_2_VERSION ? "TLSv1.2" : "TLSv1.3");
        EXPECT_EQ(c.outer.peerFingerprint(), server.fingerprint);

        // The request and a ping frame in one write: nothing after the head may be lost.
        ASSERT_TRUE(c.sendRaw(upgradeRequest() + clientFrame(WsPing, "early")));
        auto head = c.readResponseHead();
        ASSERT_TRUE(head);
        EXPECT_EQ(*head, std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                     "Connection: Upgrade\r\nSec-WebSocket-Accept: ") + kSampleAccept + "\r\n\r\n");
        auto pong = c.recvControlFrame();
        ASSERT_TRUE(pong) << c.error;
        EXPECT_EQ(pong->opcode, WsPong);
        // Frames from the server are unmasked, and the pong returns the ping's payload.
        EXPECT_FALSE(pong->masked);
        EXPECT_EQ(pong->payload, "early");
        expectPacketStream(c);
    }
    // The packet port itself stays TLS 1.3 only.
    TlsClient old;
    EXPECT_FALSE(old.connect(server.port, {.minVersion = TLS1_2_VERSION, .maxVersion = TLS1_2_VERSION}));
}

TEST_F(ServerWebRoute, InnerBytesMayComeInTextFramesAndFragments) {
    startServer({"--ws-port", "any"});
    WebClient c;
    // Inner TLS bytes are sent in text frames, split into fragments of 7 bytes.
    c.dataOpcode = WsText;
    c.fragment = 7;
    connectAndUpgrade(c, server.wsPort);
    expectPacketStream(c);

    // A 1 MiB packet in one frame spans many reads and TLS records on the server.
    c.dataOpcode = WsBinary;
    c.fragment = 0;
    Pkt big("x");
    big.set("v", std::string(1 << 20, 'a'));
    ASSERT_TRUE(c.send(big));
    auto err = c.recvPkt(30000);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->type, "error");
    EXPECT_EQ(err->get("ctx"), "x");
}

TEST_F(ServerWebRoute, RefusesRequestsOtherThanTheUpgrade) {
    startServer({"--ws-port", "any"});
    const std::string pad = "GET /app HTTP/1.1\r\n" + std::string(kGoodHeaders) + "X-Pad: ";
    auto padded = [&](size_t total) { return pad + std::string(total - pad.size() - 4, 'a') + "\r\n\r\n"; };
    struct Case { const char* name; std::string request; const char* status; const char* logged; };
    const Case cases[] = {
        {"wrong path", upgradeRequest("/chat"), "404 Not Found", "HTTP 404: no such path: /chat"},
        {"no upgrade", "GET /app HTTP/1.1\r\nHost: x\r\n\r\n", "400 Bad Request", "no WebSocket upgrade"},
        {"not GET", "PUT /app HTTP/1.1\r\n" + std::string(kGoodHeaders) + "\r\n", "400 Bad Request", "method PUT"},
        {"head of 8 KiB and a byte", padded(8193), "400 Bad Request", "request head above 8 KiB"},
        {"endless head", "GET /app HTTP/1.1\r\nX: " + std::string(20000, 'a'), "400 Bad Request", "request head above 8 KiB"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WebClient c;
        ASSERT_TRUE(c.connect(server.wsPort)) << c.error;
        ASSERT_TRUE(c.sendRaw(k.request));
        auto head = c.readResponseHead();
        ASSERT_TRUE(head);
        EXPECT_EQ(*head, "HTTP/1.1 " + std::string(k.status) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(c.waitClosed());
        expectLogged(k.logged);
    }
    WebClient atLimit;
    ASSERT_TRUE(atLimit.connect(server.wsPort)) << atLimit.error;
    ASSERT_TRUE(atLimit.sendRaw(padded(8192)));
    auto head = atLimit.readResponseHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->rfind("HTTP/1.1 101 ", 0), 0u) << *head;
}

TEST_F(ServerWebRoute, FollowsTheWebSocketRules) {
    startServer({"--ws-port", "any"});
    {
        SCOPED_TRACE("ping, an unknown opcode, and close");
        WebClient c;
        connectAndUpgrade(c, server.wsPort);
        ASSERT_TRUE(c.startInner()) << c.error;
        // Opcode 5 is ignored. A ping with the largest allowed payload, 125 bytes, gets a pong
        // with the same payload.
        ASSERT_TRUE(c.sendRaw(clientFrame(5, "ignored") + clientFrame(WsPing, std::string(125, 'p'))));
        auto pong = c.recvControlFrame();
        ASSERT_TRUE(pong) << c.error;
        EXPECT_EQ(pong->opcode, WsPong);
        EXPECT_EQ(pong->payload, std::string(125, 'p'));
        ASSERT_TRUE(c.send(Pkt("ping")));
        ASSERT_TRUE(c.recvPkt());

        // The close carries a code and a reason. The server's close returns only the code.
        ASSERT_TRUE(c.sendRaw(clientFrame(WsClose, "\x03\xe9going")));
        auto close = c.recvControlFrame();
        ASSERT_TRUE(close) << c.error;
        EXPECT_EQ(close->opcode, WsClose);
        EXPECT_EQ(close->payload, "\x03\xe9");  // the code echoed
        EXPECT_TRUE(c.waitClosed());
        expectLogged("closed: WebSocket close");
    }
    auto header64 = [](uint64_t n) {
        std::string h = {char(0x82), char(0x80 | 127)};
        for (int i = 7; i >= 0; --i) h.push_back(char(n >> (8 * i)));
        return h + "mask";
    };
    struct Case { const char* name; std::string bytes; const char* logged; std::string closeCode; };
    // Each case gives the log text and the close code the server must send.
    const Case cases[] = {
        {"unmasked frame", clientFrame(WsBinary, "data", true, false), "WebSocket: unmasked frame", "\x03\xea"},
        {"frame above 64 MiB", header64(kWsMaxPayload + 1), "WebSocket: frame above 64 MiB", "\x03\xf1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WebClient c;
        connectAndUpgrade(c, server.wsPort);
        ASSERT_TRUE(c.startInner()) << c.error;
        ASSERT_TRUE(c.sendRaw(k.bytes));
        // The inner session is ended in order, then the close frame says why.
        std::optional<WsFrame> f;
        while ((f = c.recvFrame()) && f->opcode != WsClose) EXPECT_EQ(f->opcode, WsBinary);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, k.closeCode);
        EXPECT_TRUE(c.waitClosed());
        expectLogged(k.logged);
    }
    {
        // Payloads are streamed: a packet inside a 64 MiB frame is answered long before the
        // frame ends.
        SCOPED_TRACE("a 64 MiB frame in flight");
        WebClient c;
        connectAndUpgrade(c, server.wsPort);
        ASSERT_TRUE(c.startInner()) << c.error;
        // The ping is encrypted by the inner session, and its ciphertext is taken from the write
        // BIO instead of being sent.
        const std::string ping = encodePkt(Pkt("ping"));
        ASSERT_EQ(SSL_write(c.inner, ping.data(), int(ping.size())), int(ping.size()));
        std::string cipher(4096, '\0');
        // A failed BIO_read returns a negative count, which is clamped to an empty string. The
        // assertion below then catches it.
        cipher.resize(size_t(std::max(0, BIO_read(SSL_get_wbio(c.inner), cipher.data(), int(cipher.size())))));
        ASSERT_FALSE(cipher.empty());
        const std::string key = "mask";
        // Masked with the key "mask" cycling over the bytes, matching the mask key that header64
        // writes.
        for (size_t i = 0; i < cipher.size(); ++i) cipher[i] = char(cipher[i] ^ key[i % 4]);
        // The header declares 64 MiB, but only the ping's ciphertext follows. The pong must come
        // back while the frame is still unfinished.
        ASSERT_TRUE(c.sendRaw(header64(kWsMaxPayload) + cipher));
        auto pong = c.recvPkt();
        ASSERT_TRUE(pong) << server.log();
        EXPECT_EQ(pong->type, "pong");
    }
}

TEST_F(ServerWebRoute, ClosesSilentWebConnections) {
    startServer({"--ws-port", "any", "--idle-timeout", "1"});
    // upgraded has finished the upgrade, while half sends only a request line. Both fall silent
    // and must be closed after the 1-second idle time-out.
    WebClient upgraded, half;
    connectAndUpgrade(upgraded, server.wsPort);
    ASSERT_TRUE(half.connect(server.wsPort)) << half.error;
    ASSERT_TRUE(half.sendRaw("GET /app HTTP/1.1\r\n"));
    EXPECT_TRUE(upgraded.waitClosed(4000));
    EXPECT_TRUE(half.waitClosed(1000));
    expectLogged("idle time-out");
}

// As on the packet port: a client that writes without reading is no longer read once its
// output is backed up, and every answer arrives once it reads again.
TEST_F(ServerWebRoute, StopsReadingAWebClientThatDoesNotReadAndLosesNothing) {
    startServer({"--ws-port", "any"});
    WebClient flood, bystander;
    connectAndUpgrade(flood, server.wsPort);
    connectAndUpgrade(bystander, server.wsPort);
    ASSERT_TRUE(flood.startInner()) << flood.error;
    ASSERT_TRUE(bystander.startInner()) << bystander.error;

    const std::string one = encodePkt(Pkt("ping"));
    std::string pings;
    while (pings.size() + one.size() <= 16384) pings += one;
    const size_t perChunk = pings.size() / one.size();
    // One chunk of pings as the socket carries it: inner TLS, then a frame.
    auto nextChunk = [&] {
        EXPECT_EQ(SSL_write(flood.inner, pings.data(), int(pings.size())), int(pings.size()));
        std::string cipher(65536, '\0');
        int n = BIO_read(SSL_get_wbio(flood.inner), cipher.data(), int(cipher.size()));
        cipher.resize(size_t(std::max(n, 0)));
        return clientFrame(WsBinary, cipher);
    };

    SSL* outer = flood.outer.ssl;
    ::fcntl(flood.outer.fd, F_SETFL, ::fcntl(flood.outer.fd, F_GETFL) | O_NONBLOCK);
    std::string chunk = nextChunk();  // kept until written whole, as TLS requires
    size_t sent = 0;
    bool stalled = false;
    auto blockedSince = std::chrono::steady_clock::time_point{};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        // A complete write counts the chunk and prepares the next one. The timing rules match the
        // packet-port test.
        int n = SSL_write(outer, chunk.data(), int(chunk.size()));
        if (n > 0) {
            sent += perChunk;
            chunk = nextChunk();
            blockedSince = {};
            continue;
        }
        ASSERT_EQ(SSL_get_error(outer, n), SSL_ERROR_WANT_WRITE);
        auto now = std::chrono::steady_clock::now();
        if (blockedSince == std::chrono::steady_clock::time_point{}) blockedSince = now;
        if (now - blockedSince > 1500ms) { stalled = true; break; }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(stalled) << "the server kept reading; pings sent: " << sent;
    // The server stopped reading before 64 MiB of pings was sent.
    EXPECT_LT(sent * one.size(), size_t(64) << 20);
    ASSERT_TRUE(bystander.send(Pkt("ping")));  // others are served meanwhile (a loaded machine may be slow)
    ASSERT_TRUE(bystander.recvPkt(30000));

    // Drain: finish the pending write and count the answers.
    bool pendingWrite = true;
    size_t pongs = 0;
    std::string frames, plain;
    FrameReader reader;
    char buf[65536];
    const auto drainDeadline = std::chrono::steady_clock::now() + 90s;
    while ((pongs < sent || pendingWrite) && std::chrono::steady_clock::now() < drainDeadline) {
        // Retries the same chunk, because the failed write above must be repeated with identical
        // bytes.
        if (pendingWrite && SSL_write(outer, chunk.data(), int(chunk.size())) > 0) {
            pendingWrite = false;
            sent += perChunk;
        }
        int n = SSL_read(outer, buf, sizeof buf);
        if (n <= 0) {
            int e = SSL_get_error(outer, n);
            ASSERT_TRUE(e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) << "connection lost";
            std::this_thread::sleep_for(1ms);
            continue;
        }
        // Frames may be split across reads. Bytes of a partial frame stay in frames until
        // wsParseFrame can return it whole.
        frames.append(buf, size_t(n));
        WsFrame f;
        size_t used = 0;
        while (wsParseFrame(frames, f, used) == WsParse::Frame) {
            frames.erase(0, used);
            ASSERT_EQ(f.opcode, WsBinary);
            // The payload of each frame is ciphertext of the inner session and goes into its read
            // BIO for decryption.
            BIO_write(SSL_get_rbio(flood.inner), f.payload.data(), int(f.payload.size()));
        }
        while ((n = SSL_read(flood.inner, buf, sizeof buf)) > 0) plain.append(buf, size_t(n));
        std::string_view in(plain);
        while (!in.empty()) {
            auto r = reader.feed(in);
            ASSERT_NE(r, FrameReader::Result::BadLength);
            if (r != FrameReader::Result::Frame) break;
            auto p = decodePkt(reader.body());
            ASSERT_TRUE(p && p->type == "pong");
            ++pongs;
        }
        plain.clear();
    }
    EXPECT_FALSE(pendingWrite);
    EXPECT_EQ(pongs, sent);
}

TEST_F(ServerWebRoute, SharesThePacketPort) {
    // With "same", one port serves both packet clients and web clients.
    startServer({"--ws-port", "same"});
    ASSERT_EQ(server.wsPort, server.port);

    for (std::string name : {"parlenza-app", ""}) {
        SCOPED_TRACE("packets, server name \"" + name + "\"");
        TlsClient c;
        ASSERT_TRUE(c.connect(server.port, {.serverName = name})) << c.error;
        EXPECT_EQ(c.protocol(), "TLSv1.3");
        ASSERT_TRUE(c.send(Pkt("ping")));
        auto pong = c.recv();
        ASSERT_TRUE(pong);
        EXPECT_EQ(pong->type, "pong");
    }
    for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        WebClient c;
        ASSERT_TRUE(c.connect(server.port, {.minVersion = version, .maxVersion = version,
                                            .serverName = "localhost"})) << c.error;
        ASSERT_TRUE(c.upgrade()) << c.error;
        expectPacketStream(c);
    }
    {
        SCOPED_TRACE("packets over TLS 1.2");
        TlsClient named;
        // With the app's server name in capitals, a TLS 1.2 handshake is refused outright. With
        // another name the handshake succeeds, since the client may be a web client. The
        // connection is then closed once packet bytes arrive instead of an HTTP request.
        EXPECT_FALSE(named.connect(server.port, {.minVersion = TLS1_2_VERSION, .maxVersion = TLS1_2_VERSION,
                                                 .serverName = "PARLENZA-APP"}));
        expectLogged("unsupported protocol");
        TlsClient unnamed;
        ASSERT_TRUE(unnamed.connect(server.port, {.minVersion = TLS1_2_VERSION, .maxVersion = TLS1_2_VERSION,
                                                  .serverName = "example.org"})) << unnamed.error;
        ASSERT_TRUE(unnamed.send(Pkt("ping")));
        EXPECT_FALSE(unnamed.recv());
        EXPECT_TRUE(unnamed.waitClosed());
        expectLogged("packet stream needs TLS 1.3");
    }
}

TEST_F(ServerWebRoute, GoesOnWithoutTheWebRouteWhenItsPortIsTaken) {
    // Binds port 0 on loopback to get a free port, then keeps it listening, so the server cannot
    // take that port for the web route.
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const int taken = ntohs(a.sin_port);

    startServer({"--ws-port", std::to_string(taken)});
    ::close(holder);
    // A wsPort of 0 means the web route is off, while the packet port below still answers.
    EXPECT_EQ(server.wsPort, 0);
    EXPECT_NE(server.log().find("web route off: cannot listen on 127.0.0.1 port " + std::to_string(taken)),
              std::string::npos) << server.log();
    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    ASSERT_TRUE(c.send(Pkt("ping")));
    EXPECT_TRUE(c.recv());
}

// An independent WebSocket client (node's ws) must accept the upgrade, get its ping answered,
// and carry node's own TLS 1.3 session to the packet stream.
TEST_F(ServerWebRoute, WorksWithAnIndependentClient) {
    // Skips the test when node is not on the PATH.
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    const std::string modules = std::string(PZ_SOURCE_DIR) + "/build/npm/node_modules";
    ASSERT_EQ(::access((modules + "/ws/package.json").c_str(), R_OK), 0)
        << "the ws package is missing from " << modules << ": run tools/npm-deps";
    startServer({"--ws-port", "any"});

    // Two lower-case hex digits per byte. The buffer of 3 holds the two digits and the terminating
    // NUL.
    auto hex = [](const std::string& bytes) {
        std::string out;
        char b[3];
        for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x", c), out += b;
        return out;
    };
    // Passes the web port and the hex of an encoded ping and an encoded pong to the script. Error
    // output goes into the same stream, so it shows on failure.
    const std::string cmd = "NODE_PATH='" + modules + "' node '" + PZ_SOURCE_DIR +
                            "/tests/native/ws_interop_client.js' " + std::to_string(server.wsPort) + " " +
                            hex(encodePkt(Pkt("ping"))) + " " + hex(encodePkt(Pkt("pong"))) + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    // A status of 0 from pclose means the script exited successfully. The expected lines show that
    // it received the pong frame, received the pong packet and closed cleanly.
    EXPECT_EQ(status, 0) << out << server.log();
    EXPECT_NE(out.find("pong frame: interop"), std::string::npos) << out;
    EXPECT_NE(out.find("pong packet"), std::string::npos) << out;
    EXPECT_NE(out.find("closed 1000"), std::string::npos) << out;
}

}  // namespace
