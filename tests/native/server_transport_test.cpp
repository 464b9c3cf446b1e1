// The real server on loopback: identity, TLS, framing, time-outs and flow control.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

#include "net/fingerprint.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_client.h"

namespace {

using namespace std::chrono_literals;

// Big-endian four bytes with the most significant first; for example 0x1000001 becomes bytes 01 00
// 00 01.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string frame(const std::string& body) { return be32(uint32_t(body.size())) + body; }

int modeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Returns an empty string when the file cannot be opened. Otherwise it fingerprints the first PEM
// certificate in the file.
std::string fingerprintOfFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    std::string fp = certFingerprint(cert);
    X509_free(cert);
    return fp;
}

// Each test gets its own temporary directory, and the server keeps its state under its "data"
// subdirectory.
struct ServerTest : ::testing::Test {
    TempDir tmp;
    ServerProcess server;
    std::string data() const { return tmp / "data"; }
    void startServer(const std::vector<std::string>& extra = {}) {
        // The server's log is printed when it fails to start.
        ASSERT_TRUE(server.start(data(), extra)) << server.log();
    }
    // A ping must be answered by a pong with no records. Tests use this to show that a connection
    // still works.
    void expectPong(TlsClient& c) {
        ASSERT_TRUE(c.send(Pkt("ping")));
        auto p = c.recv();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->type, "pong");
        EXPECT_TRUE(p->records.empty());
    }
};

// The fingerprint is 32 upper-case hex pairs joined by colons. The data directory, key and
// certificate are readable by the owner only. A restart after SIGTERM reuses the same certificate,
// and SIGINT also exits with 0.
TEST_F(ServerTest, IdentityIsCreatedPrivatelyAndSurvivesRestart) {
    startServer();
    const std::string fp = server.fingerprint;
    EXPECT_TRUE(std::regex_match(fp, std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}"))) << fp;
    EXPECT_EQ(modeOf(data()), 0700);
    EXPECT_EQ(modeOf(tmp / "data/server.key"), 0600);
    EXPECT_EQ(modeOf(tmp / "data/server.crt"), 0600);
    EXPECT_EQ(fingerprintOfFile(tmp / "data/server.crt"), fp);

    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    EXPECT_EQ(c.peerFingerprint(), fp);
    c.close();
    EXPECT_EQ(server.stop(SIGTERM), 0);

    startServer();
    EXPECT_EQ(server.fingerprint, fp);
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    EXPECT_EQ(c.peerFingerprint(), fp);
    EXPECT_EQ(server.stop(SIGINT), 0);
}

// With the key present but its certificate deleted, the server exits with 1 and writes no new
// certificate. The existing key is never paired with a newly made one.
TEST_F(ServerTest, RefusesToReplaceAKeyWhoseCertificateIsMissing) {
    startServer();
    server.stop();
    ASSERT_EQ(std::remove((tmp / "data/server.crt").c_str()), 0);
    std::string out;
    EXPECT_EQ(runServerBinary({"--data", data(), "--port", "0", "--ws-port", "0", "--bind", "127.0.0.1"}, out), 1);
    EXPECT_NE(out.find("server.crt is missing"), std::string::npos) << out;
    EXPECT_EQ(modeOf(tmp / "data/server.crt"), -1);
}

TEST_F(ServerTest, SpeaksOnlyTls13AndAcceptsAnyServerName) {
    startServer();
    // Any server name is accepted, including an empty one.
    for (std::string name : {"parlenza-app", "example.org", ""}) {
        TlsClient c;
        ASSERT_TRUE(c.connect(server.port, {.serverName = name})) << name << ": " << c.error;
        EXPECT_EQ(c.protocol(), "TLSv1.3");
        expectPong(c);
    }
    TlsClient old;
    // A client limited to TLS 1.2 cannot connect, and the server logs why.
    EXPECT_FALSE(old.connect(server.port, {.minVersion = TLS1_2_VERSION, .maxVersion = TLS1_2_VERSION}));
    EXPECT_NE(server.log().find("unsupported protocol"), std::string::npos) << server.log();
}

TEST_F(ServerTest, AnswersPingHelloAndUnknownTypes) {
    startServer();
    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    expectPong(c);

    Pkt hello("hello");
    hello.set("client", "Parlenza/2.0").set("ver", int32_t(9));
    ASSERT_TRUE(c.send(hello));
    auto ok = c.recv();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->type, "hello_ok");
    EXPECT_EQ(ok->get("mail"), "1");
    EXPECT_EQ(ok->get("gifs"), "0");
    EXPECT_EQ(ok->get("cc"), "");

    // An unknown type gets an error naming it, and the connection stays open.
    ASSERT_TRUE(c.send(Pkt("frobnicate")));
    auto err = c.recv();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->type, "error");
    EXPECT_EQ(err->get("ctx"), "frobnicate");
    EXPECT_EQ(err->get("msg"), "That isn't supported by this server yet.");
    expectPong(c);  // still connected
}

TEST_F(ServerTest, BadFramesCloseOnlyTheirOwnConnection) {
    startServer();
    // The body of an encoded ping without its length prefix, used to build frames by hand.
    const std::string ping = encodePkt(Pkt("ping")).substr(4);
    struct Case { const char* name; std::string bytes; const char* logged; };
    const Case cases[] = {
        {"zero length", be32(0), "bad frame length"},
        {"length above 16 MiB", be32(0x1000001), "bad frame length"},
        {"byte left over", frame(ping + "x"), "malformed frame"},
        {"value past the end", frame(std::string("\x01v\x00\x01\x00\x01\x01k\x00\x00\x00\x09" "abc", 15)), "malformed frame"},
        {"missing records", frame(std::string("\x01v\x00\x02\x00\x00", 6)), "malformed frame"},
    };
    // A single bystander is shared by every case. Its pong after each case shows that the server
    // and other connections live on.
    TlsClient bystander;
    ASSERT_TRUE(bystander.connect(server.port)) << bystander.error;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TlsClient victim;
        ASSERT_TRUE(victim.connect(server.port)) << victim.error;
        // The victim answers a ping first, so its close is caused by the bad bytes and not by a
        // failed setup.
        expectPong(victim);
        ASSERT_TRUE(victim.sendRaw(k.bytes));
        EXPECT_TRUE(victim.waitClosed());
        expectPong(bystander);
        EXPECT_NE(server.log().find(k.logged), std::string::npos);
    }
}

// The frame length limit is inclusive: 0x1000000 bytes is accepted, while zero and 0x1000001 are
// refused above. The reply is an error for the unknown type "x", which shows the whole body was
// read.
TEST_F(ServerTest, AcceptsAFrameOfExactlySixteenMebibytes) {
    startServer();
    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    // 12 bytes of structure plus the value make a body of exactly 16,777,216 bytes.
    Pkt big("x");
    big.set("v", std::string(0x1000000 - 12, 'a'));
    std::string bytes = encodePkt(big);
    ASSERT_EQ(bytes.size(), 4u + 0x1000000);
    ASSERT_TRUE(c.sendRaw(bytes));
    auto err = c.recv(30000);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->type, "error");
    EXPECT_EQ(err->get("ctx"), "x");
}

TEST_F(ServerTest, ClosesSilentConnections) {
    // Idle time-out of 1. Over 3.5 seconds, chatty pings every 250 ms and stays open, while silent
    // sends nothing and must be closed.
    startServer({"--idle-timeout", "1"});
    TlsClient silent, chatty;
    ASSERT_TRUE(silent.connect(server.port)) << silent.error;
    ASSERT_TRUE(chatty.connect(server.port)) << chatty.error;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 3500ms) {
        expectPong(chatty);
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(silent.waitClosed(100));
    expectPong(chatty);
    EXPECT_NE(server.log().find("idle time-out"), std::string::npos);
}

// A client that writes without reading must not make the server queue without bound: the
// server stops reading it, and once it reads again, every answer arrives.
TEST_F(ServerTest, StopsReadingAClientThatDoesNotReadAndLosesNothing) {
    startServer();
    TlsClient flood, bystander;
    ASSERT_TRUE(flood.connect(server.port)) << flood.error;
    ASSERT_TRUE(bystander.connect(server.port)) << bystander.error;
    ::fcntl(flood.fd, F_SETFL, ::fcntl(flood.fd, F_GETFL) | O_NONBLOCK);

    const std::string one = encodePkt(Pkt("ping"));
    std::string chunk;
    while (chunk.size() + one.size() <= 16384) chunk += one;
    const size_t perChunk = chunk.size() / one.size();

    size_t sent = 0;  // pings fully handed to TLS
    bool stalled = false;
    auto blockedSince = std::chrono::steady_clock::time_point{};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Each complete write adds its pings and resets the timer. Only an unbroken 1.5 seconds of
    // WANT_WRITE counts as the server having stopped reading.
    while (std::chrono::steady_clock::now() < deadline) {
        int n = SSL_write(flood.ssl, chunk.data(), int(chunk.size()));
        if (n > 0) {
            sent += perChunk;
            blockedSince = {};
            continue;
        }
        // Any error other than a full socket buffer fails the test.
        ASSERT_EQ(SSL_get_error(flood.ssl, n), SSL_ERROR_WANT_WRITE);
        auto now = std::chrono::steady_clock::now();
        if (blockedSince == std::chrono::steady_clock::time_point{}) blockedSince = now;
        if (now - blockedSince > 1500ms) { stalled = true; break; }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(stalled) << "the server kept reading; pings sent: " << sent;
    // The server stopped reading before 64 MiB of pings had been written.
    EXPECT_LT(sent * one.size(), size_t(64) << 20);
    // Others are served meanwhile (a loaded machine may be slow, so the wait is long).
    ASSERT_TRUE(bystander.send(Pkt("ping")));
    auto pong = bystander.recv(30000);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->type, "pong");

    // Drain: finish the pending write (same buffer, as TLS requires) and count the answers.
    bool pendingWrite = true;
    // The last write in the loop failed, so it must be retried with the same buffer and length.
    // Its pings are counted only once it succeeds.
    size_t pongs = 0;
    FrameReader reader;
    char buf[65536];
    const auto drainDeadline = std::chrono::steady_clock::now() + 90s;
    // Runs until every sent ping has its pong and nothing is left to write, for at most 90
    // seconds.
    while ((pongs < sent || pendingWrite) && std::chrono::steady_clock::now() < drainDeadline) {
        if (pendingWrite) {
            int n = SSL_write(flood.ssl, chunk.data(), int(chunk.size()));
            if (n > 0) { pendingWrite = false; sent += perChunk; }
        }
        int n = SSL_read(flood.ssl, buf, sizeof buf);
        if (n <= 0) {
            int e = SSL_get_error(flood.ssl, n);
            // WANT_READ or WANT_WRITE only means that no data is ready yet. Anything else means
            // the connection is gone.
            ASSERT_TRUE(e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) << "connection lost";
            std::this_thread::sleep_for(1ms);
            continue;
        }
        std::string_view in(buf, size_t(n));
        // One read may hold several frames or part of one. Feeding stops at the first result that
        // is not a whole frame, and the reader keeps the partial frame for the next read.
        while (!in.empty()) {
            auto r = reader.feed(in);
            ASSERT_NE(r, FrameReader::Result::BadLength);
            if (r != FrameReader::Result::Frame) break;
            auto p = decodePkt(reader.body());
            ASSERT_TRUE(p && p->type == "pong");
            ++pongs;
        }
    }
    EXPECT_FALSE(pendingWrite);
    // Equal counts show that no ping was dropped while the server was not reading.
    EXPECT_EQ(pongs, sent);
}

}  // namespace
