// The sign-in flow under Wine: session.dat protected with DPAPI, the robot-check picture
// decoded with GDI+, and a registration that is resumed after a restart without typing.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <regex>

#include "base/files.h"
#include "net/net.h"
#include "session/auth.h"
#include "session/session_store.h"
#include "state/client_state.h"
#include "state/dispatch.h"
#include "tests/windows/win_support.h"
#include "ui/slot_text.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::string s;
    readFile(p, s);
    return s;
}

// The 6-digit code of the newest mail to `to` in the server's mail folder.
std::string mailedCode(const std::string& to) {
    auto newest = std::filesystem::file_time_type::min();
    std::string code;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(gServer.dir + "/data/mail", ec)) {
        const std::string text = readAll(e.path());
        std::smatch m;
        if (text.find("To: " + to) == std::string::npos || e.last_write_time() < newest) continue;
        const std::string body = text.substr(text.find("\r\n\r\n") == std::string::npos ? text.find("\n\n") : text.find("\r\n\r\n"));
        if (std::regex_search(body, m, std::regex("\\b[0-9]{6}\\b"))) {
            newest = e.last_write_time();
            code = m.str();
        }
    }
    return code;
}

TEST(SessionStore, ProtectsTheTokenAndKeepsItToItsServer) {
    TempAppData appData;
    saveSessionToken("token-bytes-\x01\x02", "example.org", 47555);
    const std::string blob = readAll(appData.file("session.dat"));
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(blob.find("token-bytes"), std::string::npos);  // never in the clear
    EXPECT_EQ(readAll(appData.file("session_server.txt")), "example.org:47555\n");
    EXPECT_EQ(loadSessionToken("example.org", 47555), "token-bytes-\x01\x02");
    EXPECT_EQ(loadSessionToken("example.org", 443), "");
    EXPECT_EQ(loadSessionToken("other.org", 47555), "");

    // A token stored before servers were recorded still counts.
    std::filesystem::remove(appData.file("session_server.txt"));
    EXPECT_EQ(loadSessionToken("other.org", 1), "token-bytes-\x01\x02");

    // Damaged or empty files mean no token; an empty token deletes the files.
    ASSERT_TRUE(writeFileAtomic(appData.file("session.dat"), "not a protected blob"));
    EXPECT_EQ(loadSessionToken("example.org", 47555), "");
    ASSERT_TRUE(writeFileAtomic(appData.file("session.dat"), ""));
    EXPECT_EQ(loadSessionToken("example.org", 47555), "");
    saveSessionToken("t", "example.org", 47555);
    saveSessionToken("", "example.org", 47555);
    EXPECT_FALSE(std::filesystem::exists(appData.file("session.dat")));
    EXPECT_FALSE(std::filesystem::exists(appData.file("session_server.txt")));
}

struct AuthWinTest : ::testing::Test {
    TempAppData appData;
    MessageWindow window;

    void SetUp() override {
        ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"),
                                    "127.0.0.1:" + std::to_string(gServer.port) + " " + gServer.fingerprint + "\n"));
        Net::Timing t;
        t.backoffStartMs = 100;
        t.idlePollMs = 100;
        t.webPort = closedPort();
        t.fallbackPort = closedPort();
        Net::setTimingForTests(t);
        Net::setServer("127.0.0.1", gServer.port);
        Net::setWindow(window.hwnd);
        resetAuthState();
        clientState = {};
        Net::start();
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
    }
    // The window procedure's part: greeting on state changes, packets to the dispatcher.
    bool pump(const std::function<bool()>& done) {
        return window.pumpUntil(done, [](UINT msg) {
            if (msg == WM_NET_STATE) onNetState();
            if (msg == WM_NET_PACKETS)
                for (auto& p : Net::takeIncoming()) dispatchPacket(p);
        });
    }
    bool waitStep(AuthStep s) { return pump([&] { return authStep == s; }); }

    void restart() {
        Net::stop();
        resetAuthState();
        Net::start();
    }

    void registerAndVerify(const std::string& name) {
        ASSERT_TRUE(waitStep(AuthStep::SignIn));
        setAuthStep(AuthStep::Register);
        ASSERT_TRUE(pump([] { return captchaPicture != nullptr; }));
        EXPECT_GT(pictureWidth(*captchaPicture), 0);  // decoded by GDI+
        setSlotText(SlotRegEmail, name + "@example.org");
        setSlotText(SlotRegUsername, name);
        setSlotText(SlotRegPassword, "Correct-Horse-42");
        setSlotText(SlotRegConfirm, "Correct-Horse-42");
        setSlotText(SlotCaptcha, "abcd");
        submitRegister(true, true);
        ASSERT_TRUE(waitStep(AuthStep::VerifyEmail)) << authError;
        std::string code;
        ASSERT_TRUE(pump([&] { return !(code = mailedCode(name + "@example.org")).empty(); }));
        setSlotText(SlotVerifyCode, code);
        submitVerifyEmail();
        ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
    }
};

TEST_F(AuthWinTest, KeepSignedInResumesAfterARestart) {
    const std::string name = "wine" + std::to_string(GetTickCount64() % 100000);
    keepSignedIn = true;
    registerAndVerify(name);
    EXPECT_TRUE(std::filesystem::exists(appData.file("session.dat")));
    restart();
    ASSERT_TRUE(waitStep(AuthStep::Resuming));
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
    EXPECT_EQ(clientState.me.name, name);
    logout(false);
    EXPECT_FALSE(std::filesystem::exists(appData.file("session.dat")));
}

TEST_F(AuthWinTest, WithoutKeepSignedInARestartLandsOnSignIn) {
    const std::string name = "cask" + std::to_string(GetTickCount64() % 100000);
    registerAndVerify(name);
    EXPECT_FALSE(std::filesystem::exists(appData.file("session.dat")));
    restart();
    EXPECT_TRUE(waitStep(AuthStep::SignIn));
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
