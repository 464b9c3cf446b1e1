// The connection manager over Winsock under Wine, against the real server: window messages,
// trust on first use, the direct route and the web route.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/files.h"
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

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
