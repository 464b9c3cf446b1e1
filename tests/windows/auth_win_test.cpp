// The sign-in flow under Wine: session.dat protected with DPAPI, the robot-check picture
// decoded with GDI+, and a registration that is resumed after a restart without typing.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "base/files.h"
#include "net/net.h"
#include "session/auth.h"
#include "session/session_store.h"
#include "state/client_state.h"
#include "dispatch/dispatch.h"
#include "tests/support/client_flows.h"
#include "tests/windows/win_support.h"
#include "base/slot_text.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::string s;
    readFile(p, s);
    return s;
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
        ASSERT_TRUE(aimAtFixtureServer(appData, window.hwnd));
        Net::start();
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
    }
    // The window procedure's part: greeting on state changes, packets to the dispatcher.
    bool pump(const std::function<bool()>& done) {
        return window.pumpUntil(done, handleNetMessage);
    }
    bool waitStep(AuthStep s) { return pump([&] { return authStep == s; }); }

    void restart() {
        Net::stop();
        resetAuthState();
        Net::start();
    }

    // The harness of the shared client scenarios.
    MailBox mail{gServer.dir + "/data/mail", {}};
    std::string mailCode(const std::string& to) { return codeIn(mail.next(to)); }
    int serverPort() const { return gServer.port; }
    std::string totpCode(const std::string& secret) { return computeTotp(secret, std::time(nullptr)); }
    void reconnect() {
        Net::stop();
        clearState();
        Net::start();
    }

    void registerAndVerify(const std::string& name) {
        signUpThroughForms(*this, name);
        ASSERT_TRUE(captchaPicture);
        EXPECT_GT(pictureWidth(*captchaPicture), 0);  // decoded by GDI+
    }
};

// Names stay unique across runs against the same fixture server.
std::string unique(const char* base) { return base + std::to_string(GetTickCount64() % 1000000); }

TEST_F(AuthWinTest, KeepSignedInResumesAfterARestart) {
    const std::string name = unique("wine");
    keepSignedIn = true;
    registerAndVerify(name);
    EXPECT_TRUE(std::filesystem::exists(appData.file("session.dat")));
    const int64_t uid = clientState.me.uid;
    restart();
    // Nothing typed: the server reports a sign-in with the stored session for this account.
    const std::string line = "signed in as user " + std::to_string(uid) + " (stored session)";
    const auto logged = [&] {
        std::ifstream log(gServer.dir + "/server.log");
        return std::string(std::istreambuf_iterator<char>(log), {}).find(line) != std::string::npos;
    };
    ASSERT_TRUE(pump(logged))
        << "the server never saw the stored session";
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
    EXPECT_EQ(clientState.me.name, name);
    logout(false);
    EXPECT_FALSE(std::filesystem::exists(appData.file("session.dat")));
}

TEST_F(AuthWinTest, WithoutKeepSignedInARestartLandsOnSignIn) {
    const std::string name = unique("cask");
    registerAndVerify(name);
    EXPECT_FALSE(std::filesystem::exists(appData.file("session.dat")));
    restart();
    EXPECT_TRUE(waitStep(AuthStep::SignIn));
}

TEST_F(AuthWinTest, TwoFactorSignIn) { twoFactorSignIn(*this, unique("fjord")); }

TEST_F(AuthWinTest, PasswordReset) { passwordReset(*this, unique("delta")); }

TEST_F(AuthWinTest, CommunityStateRoundTrips) { communityRoundTrip(*this, unique("w")); }

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
