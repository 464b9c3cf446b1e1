// The connection manager over Winsock under Wine, against the real server: window messages,
// trust on first use, the direct route and the web route; and against a scripted TLS peer
// (the server's own key) that sends session tickets, pauses mid-frame or stalls.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "base/files.h"
#include "net/frame.h"
#include "net/net.h"
#include "tests/windows/win_support.h"

namespace {

struct NetWinTest : ::testing::Test {
    TempAppData appData;
    MessageWindow window;
    int trustMsgs = 0, stateMsgs = 0, packetMsgs = 0;

    void SetUp() override {
        ASSERT_TRUE(window.hwnd);
        useQuickNetTiming();
        Net::setWindow(window.hwnd);
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return window.pumpUntil(done, [this](UINT msg) {
            trustMsgs += msg == WM_NET_TRUST;
            stateMsgs += msg == WM_NET_STATE;
            packetMsgs += msg == WM_NET_PACKETS;
        });
    }
    std::string readData(const char* name) {
        std::string s;
        readFile(appData.file(name), s);
        return s;
    }
    void expectHelloAnswered() {
        Pkt hello("hello");
        hello.set("client", "Parlenza/2.0").set("ver", int32_t(9));
        Net::send(hello);
        std::optional<Pkt> got;
        ASSERT_TRUE(pumpUntil([&] {
            if (packetMsgs == 0) return false;
            for (auto& p : Net::takeIncoming())
                if (p.type == "hello_ok") got = p;
            return got.has_value();
        }));
        EXPECT_EQ(got->get("mail"), "1");
    }
};

TEST_F(NetWinTest, DirectRouteAsksTrustThroughTheWindowAndTalks) {
    Net::setServer("127.0.0.1", gServer.port);
    Net::start();
    ASSERT_TRUE(pumpUntil([&] { return trustMsgs == 1; }));
    EXPECT_EQ(Net::state(), Connecting);
    EXPECT_EQ(Net::pendingFingerprint(), gServer.fingerprint);
    Net::answerTrust(true);
    // The window hears of both changes (Connecting, Connected); the state itself may change on
    // the network thread before the second message is pumped.
    EXPECT_TRUE(pumpUntil([&] { return Net::state() == Connected && stateMsgs >= 2; })) << stateMsgs;
    EXPECT_EQ(readData("known_server.txt"), "127.0.0.1:" + std::to_string(gServer.port) + " " + gServer.fingerprint + "\n");
    EXPECT_EQ(readData("route.txt"), std::to_string(gServer.port));
    expectHelloAnswered();
}

TEST_F(NetWinTest, WebRouteCarriesThePacketStream) {
    ASSERT_GT(gServer.webPort, 0) << "the server has no web route";
    const int configured = closedPort();
    ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"),
                                "127.0.0.1:" + std::to_string(configured) + " " + gServer.fingerprint + "\n"));
    Net::Timing t = Net::timing();
    t.webPort = gServer.webPort;
    Net::setTimingForTests(t);
    Net::setServer("127.0.0.1", configured);
    Net::start();
    ASSERT_TRUE(pumpUntil([&] { return Net::state() == Connected; })) << Net::status();
    EXPECT_EQ(trustMsgs, 0);
    EXPECT_EQ(readData("route.txt"), "ws");
    expectHelloAnswered();
}

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A TLS 1.3 peer on loopback with the fixture server's key, so its pin is the server's. It
// takes one connection at a time and runs the script on it; the socket blocks, reads wait at
// most 5 s.
struct TlsPeer {
    using Script = std::function<void(SSL*)>;
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    SSL_CTX* ctx = nullptr;
    Script script;
    std::atomic<bool> running{false};
    std::thread thread;

    bool start(int tickets, Script s) {
        script = std::move(s);
        BIO* keyFile = BIO_new_file((gServer.dir + "/data/server.key").c_str(), "r");
        BIO* certFile = BIO_new_file((gServer.dir + "/data/server.crt").c_str(), "r");
        EVP_PKEY* key = keyFile ? PEM_read_bio_PrivateKey(keyFile, nullptr, nullptr, nullptr) : nullptr;
        X509* cert = certFile ? PEM_read_bio_X509(certFile, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(keyFile);
        BIO_free(certFile);
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
        SSL_CTX_set_num_tickets(ctx, size_t(tickets));
        const bool ok = key && cert && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
        X509_free(cert);
        EVP_PKEY_free(key);
        if (!ok) return false;
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0) return false;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        running = true;
        thread = std::thread([this] { run(); });
        return true;
    }
    void run() {
        while (running) {
            WSAPOLLFD p{listener, POLLRDNORM, 0};
            if (WSAPoll(&p, 1, 50) <= 0) continue;
            SOCKET fd = ::accept(listener, nullptr, nullptr);
            if (fd == INVALID_SOCKET) continue;
            DWORD timeout = 5000;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, int(fd));
            if (SSL_accept(ssl) == 1) script(ssl);
            SSL_free(ssl);
            ::closesocket(fd);
        }
    }
    ~TlsPeer() {
        running = false;
        if (thread.joinable()) thread.join();
        if (listener != INVALID_SOCKET) ::closesocket(listener);
        SSL_CTX_free(ctx);
    }
};

bool peerWrite(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = SSL_write(ssl, bytes.data(), int(bytes.size()));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// The next packet from the client within `ms`, keep-alive pings skipped.
std::optional<Pkt> peerNext(SSL* ssl, int ms) {
    const auto start = Clock::now();
    auto readExact = [&](char* out, size_t n) {
        while (n > 0) {
            const int r = SSL_read(ssl, out, int(n));
            if (r <= 0) return false;
            out += r;
            n -= size_t(r);
        }
        return true;
    };
    while (msSince(start) < ms) {
        if (SSL_pending(ssl) == 0) {
            WSAPOLLFD p{SOCKET(SSL_get_fd(ssl)), POLLRDNORM, 0};
            if (WSAPoll(&p, 1, int(std::max<int64_t>(1, ms - msSince(start)))) <= 0) return std::nullopt;
        }
        unsigned char head[4];
        if (!readExact(reinterpret_cast<char*>(head), 4)) return std::nullopt;
        std::string body(readBe32(head), '\0');
        if (body.empty() || !readExact(body.data(), body.size())) return std::nullopt;
        auto p = decodePkt(body);
        if (!p || p->type != "ping") return p;
    }
    return std::nullopt;
}

struct NetPeerWinTest : NetWinTest {
    void connectTo(const TlsPeer& peer) {
        ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"),
                                    "127.0.0.1:" + std::to_string(peer.port) + " " + gServer.fingerprint + "\n"));
        std::filesystem::remove(appData.file("route.txt"));
        Net::setServer("127.0.0.1", peer.port);
        Net::start();
    }
};

TEST_F(NetPeerWinTest, SessionTicketsNeverDelayTheFirstPacket) {
    std::mutex lock;
    std::vector<int64_t> delays;  // handshake done to "hello" read
    TlsPeer peer;
    ASSERT_TRUE(peer.start(2, [&](SSL* ssl) {
        const auto t0 = Clock::now();
        auto p = peerNext(ssl, 3000);
        std::lock_guard lk(lock);
        delays.push_back(p && p->type == "hello" ? msSince(t0) : -1);
    }));
    for (int i = 0; i < 10; ++i) {
        connectTo(peer);
        ASSERT_TRUE(pumpUntil([] { return Net::state() == Connected; })) << Net::status();
        Net::send(Pkt("hello").set("client", "Parlenza/2.0"));
        ASSERT_TRUE(pumpUntil([&] {
            std::lock_guard lk(lock);
            return int(delays.size()) == i + 1;
        }));
        Net::stop();
    }
    int64_t worst = 0;
    for (int64_t d : delays) {
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 1000);
        worst = std::max(worst, d);
    }
    std::printf("tickets on: slowest first packet %lld ms over %zu connects\n", (long long)worst, delays.size());
}

// Half a frame, then a pause: a packet queued meanwhile still goes out, and the frame arrives
// whole once the rest comes; then the peer stalls mid-frame and stopping does not wait for it.
TEST_F(NetPeerWinTest, APausedFrameHoldsNeitherSendingNorStopping) {
    const std::string frame = encodePkt(Pkt("paused").set("text", std::string(300, 'p')));
    std::atomic<bool> partialSent{false}, gotDuringPause{false}, release{false};
    TlsPeer peer;
    ASSERT_TRUE(peer.start(2, [&](SSL* ssl) {
        peerWrite(ssl, frame.substr(0, 3));
        partialSent = true;
        auto p = peerNext(ssl, 1500);
        gotDuringPause = p && p->type == "during_pause";
        peerWrite(ssl, frame.substr(3));
        peerWrite(ssl, std::string("\0\0\0\x64\x01\x02", 6));  // 2 of 100 announced bytes
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    connectTo(peer);
    ASSERT_TRUE(pumpUntil([&] { return partialSent && Net::state() == Connected; })) << Net::status();
    Net::send(Pkt("during_pause"));
    std::optional<Pkt> got;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& p : Net::takeIncoming())
            if (p.type == "paused") got = p;
        return got.has_value();
    }));
    EXPECT_TRUE(gotDuringPause) << "the queued packet waited for the partial frame";
    EXPECT_EQ(got->get("text"), std::string(300, 'p'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    Net::stop();
    const int64_t took = msSince(t0);
    release = true;
    std::printf("stop during a stalled frame: %lld ms\n", (long long)took);
    EXPECT_LT(took, 2000);
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
