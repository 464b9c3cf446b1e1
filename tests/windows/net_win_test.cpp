// The connection manager over Winsock under Wine, against the real server: window messages,
// trust on first use, the direct route and the web route.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/files.h"
#include "net/net.h"

namespace {

std::string gServerOut;  // file with the server's start-up lines
int gPort = 0, gWebPort = 0;
std::string gFingerprint;

bool readServerInfo() {
    std::ifstream f(gServerOut);
    std::string line;
    while (std::getline(f, line)) {
        auto portOf = [&] { return std::atoi(line.c_str() + line.rfind(':', line.find(" (")) + 1); };
        if (line.rfind("fingerprint ", 0) == 0) gFingerprint = line.substr(12);
        else if (line.find("(packets") != std::string::npos) gPort = portOf();
        else if (line.find("(web route") != std::string::npos) gWebPort = portOf();
    }
    return gPort > 0 && !gFingerprint.empty();
}

int closedPort() {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::closesocket(s);
    return ntohs(a.sin_port);
}

struct NetWinTest : ::testing::Test {
    HWND window = nullptr;
    std::filesystem::path appData;
    int trustMsgs = 0, stateMsgs = 0, packetMsgs = 0;

    void SetUp() override {
        ASSERT_TRUE(readServerInfo()) << "no server info in " << gServerOut;
        appData = std::filesystem::temp_directory_path() / ("pz-net-" + std::to_string(GetTickCount64()));
        std::filesystem::create_directories(appData);
        _wputenv_s(L"APPDATA", appData.c_str());
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        Net::Timing t;
        t.backoffStartMs = 100;
        t.idlePollMs = 100;
        t.webPort = closedPort();
        t.fallbackPort = closedPort();
        Net::setTimingForTests(t);
        Net::setWindow(window);
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
        DestroyWindow(window);
        std::error_code ec;
        std::filesystem::remove_all(appData, ec);
    }

    // Pumps the window's posted messages until `done` or the time-out.
    template <class F>
    bool pumpUntil(F done, int timeoutMs = 15000) {
        const ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
        for (;;) {
            MSG m;
            while (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) {
                trustMsgs += m.message == WM_NET_TRUST;
                stateMsgs += m.message == WM_NET_STATE;
                packetMsgs += m.message == WM_NET_PACKETS;
            }
            if (done()) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(end - now, 100)), QS_POSTMESSAGE);
        }
    }
    std::string readData(const char* name) {
        std::string s;
        readFile(appData / "Parlenza" / name, s);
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
    Net::setServer("127.0.0.1", gPort);
    Net::start();
    ASSERT_TRUE(pumpUntil([&] { return trustMsgs == 1; }));
    EXPECT_EQ(Net::state(), Connecting);
    EXPECT_EQ(Net::pendingFingerprint(), gFingerprint);
    Net::answerTrust(true);
    ASSERT_TRUE(pumpUntil([&] { return Net::state() == Connected; }));
    EXPECT_GE(stateMsgs, 2);  // Connecting, Connected
    EXPECT_EQ(readData("known_server.txt"), "127.0.0.1:" + std::to_string(gPort) + " " + gFingerprint + "\n");
    EXPECT_EQ(readData("route.txt"), std::to_string(gPort));
    expectHelloAnswered();
}

TEST_F(NetWinTest, WebRouteCarriesThePacketStream) {
    ASSERT_GT(gWebPort, 0) << "the server has no web route";
    const int configured = closedPort();
    std::filesystem::create_directories(appData / "Parlenza");
    ASSERT_TRUE(writeFileAtomic(appData / "Parlenza" / "known_server.txt",
                                "127.0.0.1:" + std::to_string(configured) + " " + gFingerprint + "\n"));
    Net::Timing t = Net::timing();
    t.webPort = gWebPort;
    Net::setTimingForTests(t);
    Net::setServer("127.0.0.1", configured);
    Net::start();
    ASSERT_TRUE(pumpUntil([&] { return Net::state() == Connected; })) << Net::status();
    EXPECT_EQ(trustMsgs, 0);
    EXPECT_EQ(readData("route.txt"), "ws");
    expectHelloAnswered();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) gServerOut = argv[1];
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    int rc = RUN_ALL_TESTS();
    WSACleanup();
    return rc;
}
