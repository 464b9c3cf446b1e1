// The client's sign-in flow against the real server: the connection manager delivers packets,
// the test plays the user-interface thread (greeting on state changes, the dispatcher on packets).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "net/net.h"
#include "net/post.h"
#include "session/auth.h"
#include "session/session_store.h"
#include "state/client_state.h"
#include "state/dispatch.h"
#include "tests/support/account_steps.h"
#include "tests/support/fake_tls_server.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "base/files.h"
#include "ui/slot_text.h"

namespace {

using namespace std::chrono_literals;

struct AuthFlowTest : ::testing::Test {
    TempDir appData, serverDir;
    ServerProcess server;
    MailBox mail;
    std::mutex m;
    std::condition_variable cv;
    std::deque<unsigned> posted;
    std::vector<Pkt> handled;  // every packet the flow saw, in order
    std::vector<int> focused;

    void SetUp() override {
        ::setenv("APPDATA", appData.path.c_str(), 1);
        ASSERT_TRUE(server.start(serverDir / "data", {"--captcha", "off"})) << server.log();
        mail.dir = serverDir / "data/mail";
        std::filesystem::create_directories(appData / "Parlenza");
        ASSERT_TRUE(writeFileAtomic(appData / "Parlenza/known_server.txt",
                                    "127.0.0.1:" + std::to_string(server.port) + " " + server.fingerprint + "\n"));
        Net::Timing t;
        t.backoffStartMs = 50;
        t.idlePollMs = 50;
        t.webPort = closedPort();
        t.fallbackPort = closedPort();
        Net::setTimingForTests(t);
        Net::setServer("127.0.0.1", server.port);
        resetAuthState();
        clientState = {};
        saveSessionToken({}, "", 0);
        authHooks = {};
        authHooks.focusSlot = [this](int slot) { focused.push_back(slot); };
        netPostHook = [this](unsigned msg) {
            std::lock_guard lk(m);
            posted.push_back(msg);
            cv.notify_all();
        };
        Net::start();
    }
    void TearDown() override {
        Net::stop();
        netPostHook = nullptr;
        authHooks = {};
        ::unsetenv("APPDATA");
    }

    // Runs the user-interface side until `done` holds.
    template <class F>
    bool pump(F done, std::chrono::milliseconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lk(m);
            if (!cv.wait_until(lk, end, [&] { return !posted.empty(); })) return false;
            unsigned msg = posted.front();
            posted.pop_front();
            lk.unlock();
            if (msg == WM_NET_STATE) onNetState();
            if (msg == WM_NET_PACKETS)
                for (auto& p : Net::takeIncoming()) {
                    dispatchPacket(p);
                    handled.push_back(std::move(p));
                }
        }
        return true;
    }
    size_t countOf(const std::string& type) {
        size_t n = 0;
        for (auto& p : handled) n += p.type == type;
        return n;
    }
    bool waitStep(AuthStep s) { return pump([&] { return authStep == s; }); }
    // The message of the last "error" answering `ctx`; empty when there was none.
    std::string lastError(const std::string& ctx) {
        std::string msg;
        for (auto& p : handled)
            if (p.type == "error" && p.get("ctx") == ctx) msg = p.get("msg");
        return msg;
    }

    // Registers name (password "Correct-Horse-42") through the forms and signs in.
    void registerAndVerify(const std::string& name) {
        ASSERT_TRUE(waitStep(AuthStep::SignIn));
        setAuthStep(AuthStep::Register);
        setSlotText(SlotRegEmail, " " + name + "@example.org ");
        setSlotText(SlotRegUsername, name);
        setSlotText(SlotRegPassword, "Correct-Horse-42");
        setSlotText(SlotRegConfirm, "Correct-Horse-42");
        setSlotText(SlotCaptcha, "abcd");
        submitRegister(true, true);
        ASSERT_TRUE(authBusy) << authError;
        ASSERT_TRUE(waitStep(AuthStep::VerifyEmail)) << authError;
        EXPECT_EQ(authInfo, "We sent a 6-digit code to " + name + "@example.org.");
        std::string code;
        ASSERT_TRUE(pump([&] { return !(code = codeIn(mail.next(name + "@example.org"))).empty(); }, 5s));
        setSlotText(SlotVerifyCode, code);
        submitVerifyEmail();
        ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
        EXPECT_EQ(clientState.me.name, name);
        EXPECT_GT(clientState.me.uid, 0);
        EXPECT_FALSE(sessionToken.empty());
        EXPECT_EQ(slotText(SlotRegPassword), "");  // password fields are cleared
    }
};

TEST_F(AuthFlowTest, FirstStartGreetsAndAsksForAPicture) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    ASSERT_TRUE(pump([&] { return captchaPicture != nullptr; }));
    EXPECT_FALSE(captchaId.empty());
    EXPECT_GT(pictureWidth(*captchaPicture), 0);
    EXPECT_EQ(countOf("hello_ok"), 1u);
    EXPECT_TRUE(serverInfo.mail);
    EXPECT_EQ(focused.back(), int(SlotLoginId));
    // A second state message for the same connection greets nobody again.
    onNetState();
    std::this_thread::sleep_for(200ms);
    pump([] { return false; }, 300ms);
    EXPECT_EQ(countOf("hello_ok"), 1u);
}

TEST_F(AuthFlowTest, RegisterVerifySignOutAndSignInByNameAndEmail) {
    registerAndVerify("river");
    logout(false);
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_TRUE(sessionToken.empty());

    for (std::string id : {"river", "RIVER@example.org"}) {
        ASSERT_TRUE(pump([&] { return !captchaId.empty(); }));
        setSlotText(SlotLoginId, id);
        setSlotText(SlotLoginPassword, "Correct-Horse-42");
        setSlotText(SlotCaptcha, "abcd");
        submitLogin();
        ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << id << ": " << authError;
        EXPECT_EQ(clientState.me.name, "river");
        logout(false);
    }
}

TEST_F(AuthFlowTest, AFailedSignInCostsThePictureAndShowsTheServersWords) {
    registerAndVerify("lake");
    logout(false);
    ASSERT_TRUE(pump([&] { return countOf("captcha") >= 2; }));
    const size_t pictures = countOf("captcha");
    setSlotText(SlotLoginId, "lake");
    setSlotText(SlotLoginPassword, "wrong password");
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    ASSERT_TRUE(pump([&] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_FALSE(authError.empty());
    EXPECT_EQ(authError, lastError("login"));
    ASSERT_TRUE(pump([&] { return countOf("captcha") == pictures + 1; }));
}

TEST_F(AuthFlowTest, ResumesOnANewConnectionAndDropsARejectedToken) {
    keepSignedIn = true;
    registerAndVerify("brook");
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), sessionToken);
    // A new program run: nothing in memory, the stored token resumes.
    Net::stop();
    resetAuthState();
    Net::start();
    ASSERT_TRUE(waitStep(AuthStep::Resuming));
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
    EXPECT_EQ(clientState.me.name, "brook");

    // The token belongs to this server: another address is not offered it.
    EXPECT_EQ(loadSessionToken("localhost", server.port), "");

    // A token the server no longer knows ends on the sign-in form with its message.
    Net::stop();
    resetAuthState();
    sessionToken = "not-a-token";
    Net::start();
    ASSERT_TRUE(pump([&] { return countOf("error") == 1; }));
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_FALSE(authError.empty());
    EXPECT_EQ(authError, lastError("resume"));
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), "");
}

TEST_F(AuthFlowTest, KeepSignedInOffStoresNothing) {
    registerAndVerify("pond");
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), "");
}

TEST_F(AuthFlowTest, TwoFactorSignIn) {
    registerAndVerify("fjord");
    std::string secret;
    authHooks.openTotpSetup = [&](const std::string& s, const std::string& uri) {
        secret = s;
        EXPECT_EQ(uri.rfind("otpauth://totp/", 0), 0u);
    };
    std::vector<std::string> recovery;
    authHooks.openRecoveryCodes = [&](const std::vector<std::string>& codes) { recovery = codes; };
    totpBegin();
    ASSERT_TRUE(pump([&] { return !secret.empty(); }));
    waitForFreshTotpStep();
    totpEnable(oathtoolCode(secret, std::time(nullptr)));
    ASSERT_TRUE(pump([&] { return !recovery.empty(); }));
    EXPECT_EQ(recovery.size(), 10u);
    EXPECT_TRUE(clientState.me.totp);
    logout(false);

    ASSERT_TRUE(pump([&] { return !captchaId.empty(); }));
    setSlotText(SlotLoginId, "fjord");
    setSlotText(SlotLoginPassword, "Correct-Horse-42");
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    ASSERT_TRUE(waitStep(AuthStep::TwoFactor)) << authError;
    EXPECT_EQ(focused.back(), int(SlotTwoFactorCode));
    setSlotText(SlotTwoFactorCode, "000000");
    submitTwoFactor();
    ASSERT_TRUE(pump([&] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::TwoFactor);  // a wrong code does not send the user back
    EXPECT_FALSE(authError.empty());
    EXPECT_EQ(authError, lastError("login2fa"));
    setSlotText(SlotTwoFactorCode, recovery[0]);
    submitTwoFactor();
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
}

TEST_F(AuthFlowTest, PasswordResetThenSignInWithTheNewPassword) {
    registerAndVerify("delta");
    logout(false);
    setSlotText(SlotLoginId, "delta@example.org");
    forgotPassword();
    EXPECT_EQ(authStep, AuthStep::ResetPassword);
    EXPECT_EQ(slotText(SlotResetEmail), "delta@example.org");
    submitReset();
    ASSERT_TRUE(pump([&] { return resetCodeSent; })) << authError;
    EXPECT_EQ(authInfo, "If delta@example.org belongs to an account, a code is on its way. Check spam too.");
    std::string code;
    ASSERT_TRUE(pump([&] { return !(code = codeIn(mail.next("delta@example.org"))).empty(); }, 5s));
    setSlotText(SlotResetCode, code);
    setSlotText(SlotResetPassword, "Another-Horse-77");
    setSlotText(SlotResetConfirm, "Another-Horse-78");
    submitReset();
    EXPECT_EQ(authError, "The passwords don't match.");
    setSlotText(SlotResetConfirm, "Another-Horse-77");
    submitReset();
    ASSERT_TRUE(waitStep(AuthStep::SignIn)) << authError;
    EXPECT_FALSE(authInfo.empty());
    EXPECT_FALSE(resetCodeSent);

    setSlotText(SlotLoginId, "delta");
    setSlotText(SlotLoginPassword, "Another-Horse-77");
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
}

TEST_F(AuthFlowTest, VerificationCodeRules) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegEmail, "tarn@example.org");
    setSlotText(SlotRegUsername, "tarn");
    setSlotText(SlotRegPassword, "Correct-Horse-42");
    setSlotText(SlotRegConfirm, "Correct-Horse-42");
    setSlotText(SlotCaptcha, "abcd");
    submitRegister(true, true);
    ASSERT_TRUE(waitStep(AuthStep::VerifyEmail)) << authError;

    resendCode();
    ASSERT_TRUE(pump([&] { return authInfo == "We sent a new code to tarn@example.org."; })) << authInfo;
    // A wrong code keeps the step and shows the server's words; the code field is the user's.
    setSlotText(SlotVerifyCode, "000000");
    submitVerifyEmail();
    ASSERT_TRUE(pump([&] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::VerifyEmail);
    EXPECT_EQ(authError, lastError("verify_email"));
    EXPECT_EQ(authInfo, "");
    // A ticket the server no longer knows sends the user back to sign in, message kept.
    authTicket = "stale";
    submitVerifyEmail();
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    EXPECT_NE(authError.find("Sign in again"), std::string::npos) << authError;
    EXPECT_EQ(authError, lastError("verify_email"));
}

TEST_F(AuthFlowTest, AReconnectionWhileSignedInKeepsTheMainInterface) {
    registerAndVerify("creek");
    const size_t readies = countOf("ready");
    std::vector<AuthStep> steps;
    Net::stop();  // the connection drops; the program (and its memory) stays
    Net::start();
    ASSERT_TRUE(pump([&] {
        steps.push_back(authStep);
        return countOf("ready") == readies + 1;
    }));
    for (AuthStep s : steps) EXPECT_EQ(s, AuthStep::SignedIn);
    EXPECT_EQ(clientState.me.name, "creek");
}

TEST_F(AuthFlowTest, LocalChecksSendNothing) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    struct Case { const char* id; const char* password; const char* captcha; const char* error; };
    const Case cases[] = {
        {"", "pw", "x", "Enter your username or email and your password."},
        {"someone", "", "x", "Enter your username or email and your password."},
        {"someone", "pw", " ", "Type the characters from the robot check picture."},
    };
    for (const auto& c : cases) {
        setSlotText(SlotLoginId, c.id);
        setSlotText(SlotLoginPassword, c.password);
        setSlotText(SlotCaptcha, c.captcha);
        submitLogin();
        EXPECT_EQ(authError, c.error);
        EXPECT_FALSE(authBusy);
    }
    setAuthStep(AuthStep::VerifyEmail);
    setSlotText(SlotVerifyCode, "12345");
    submitVerifyEmail();
    EXPECT_EQ(authError, "Enter the 6-digit code from the email.");
    EXPECT_FALSE(authBusy);
    // Registration refuses before the picture answer is even looked at.
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegEmail, "no-at-sign");
    submitRegister(true, true);
    EXPECT_EQ(authError, "Enter a valid email address.");
    pump([] { return false; }, 300ms);
    EXPECT_EQ(countOf("error"), 0u);  // nothing reached the server
}

TEST_F(AuthFlowTest, ALateUsernameAnswerIsIgnored) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegUsername, "alpine");
    usernameEdited();
    usernameCheckDue();
    setSlotText(SlotRegUsername, "alpine2");  // edited before the answer arrives
    usernameEdited();
    ASSERT_TRUE(pump([&] { return countOf("uname") == 1; }));
    EXPECT_EQ(usernameCheck.result, 0);
    usernameCheckDue();
    ASSERT_TRUE(pump([&] { return countOf("uname") == 2; }));
    EXPECT_EQ(usernameCheck.result, 1);
    EXPECT_FALSE(usernameCheck.message.empty());
}

}  // namespace
