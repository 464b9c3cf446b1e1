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
#include "tests/windows/tls_peer.h"
#include "tests/windows/win_support.h"

namespace {

// Each test gets fresh app data and its own message window. The counters tally how many of each
// network message the window received while pumping.
struct NetWinTest : ::testing::Test {
    TempAppData appData;
    MessageWindow window;
    int trustMsgs = 0, stateMsgs = 0, packetMsgs = 0;

    void SetUp() override {
        ASSERT_TRUE(window.hwnd);
        useQuickNetTiming();
        Net::setWindow(window.hwnd);
    }
    // Stops the network before detaching the window, the reverse of SetUp.
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
    }

    // Each comparison adds 0 or 1, so every pumped message raises at most one counter.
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
    // Drains the incoming queue only once a packets message has arrived, and keeps the last
    // "hello_ok". The real server answers mail "1"; the scripted peers answer "0".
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

// With no known_server.txt, the first connect asks for trust once through WM_NET_TRUST and stays
// Connecting until it is answered. Accepting writes the address and fingerprint to
// known_server.txt and the port to route.txt.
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

// The configured port is closed, so the connection can only come up through the web port. Because
// the fingerprint is already recorded, no trust message is expected, and route.txt records "ws"
// instead of a port.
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

struct NetPeerWinTest : NetWinTest {
    // Records the peer's port as known and removes route.txt left by an earlier connect, so each
    // connect starts from the same files.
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
    // Runs once per connection. It times from the handler's start to reading "hello" within 3 s
    // and stores -1 if the wait fails or another packet comes first.
    ASSERT_TRUE(peer.start(2, [&](SSL* ssl) {
        const auto t0 = Clock::now();
        auto p = peerNext(ssl, 3000);
        std::lock_guard lk(lock);
        delays.push_back(p && p->type == "hello" ? msSince(t0) : -1);
    }));
    // Each round waits for its own delay entry (i + 1 in all) before stopping, so the ten entries
    // map to ten separate connects.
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
    // The 300-character text makes a frame long enough that the first 3 bytes leave most of it
    // unsent.
    const std::string frame = encodePkt(Pkt("paused").set("text", std::string(300, 'p')));
    std::atomic<bool> partialSent{false}, gotDuringPause{false}, release{false};
    TlsPeer peer;
    ASSERT_TRUE(peer.start(2, [&](SSL* ssl) {
        // Only 3 bytes go out before the handler waits up to 1.5 s for the client's packet.
        sslWriteAll(ssl, frame.substr(0, 3));
        partialSent = true;
        auto p = peerNext(ssl, 1500);
        gotDuringPause = p && p->type == "during_pause";
        sslWriteAll(ssl, frame.substr(3));
        sslWriteAll(ssl, std::string("\0\0\0\x64\x01\x02", 6));  // 2 of 100 announced bytes
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    connectTo(peer);
    // Waiting for both the partial send and Connected ensures "during_pause" is queued while the
    // client holds an incomplete frame.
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
    // Gives the trailing partial frame time to reach the client before the stop is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    Net::stop();
    const int64_t took = msSince(t0);
    // Released only after stop has returned, so the peer stalls for the whole measured stop.
    release = true;
    std::printf("stop during a stalled frame: %lld ms\n", (long long)took);
    EXPECT_LT(took, 2000);
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
