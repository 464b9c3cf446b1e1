// The client's sign-in flow against the real server.
#include "tests/native/client_fixture.h"

namespace {

// SetUp has already started the connection, so this test only waits: first for the sign-in step,
// then for captchaPicture to be set while packets are dispatched, and it expects exactly one
// hello_ok among the handled packets.
TEST_F(ClientTest, FirstStartGreetsAndAsksForAPicture) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    ASSERT_TRUE(pump([&] { return captchaPicture != nullptr; }));
    EXPECT_FALSE(captchaId.empty());
    EXPECT_GT(pictureWidth(*captchaPicture), 0);
    EXPECT_EQ(countOf("hello_ok"), 1u);
    EXPECT_TRUE(serverInfo.mail);
    // focused collects every slot passed to authHooks.focusSlot, so its last entry is the field
    // that was focused most recently.
    EXPECT_EQ(focused.back(), int(SlotLoginId));
    // A second state message for the same connection greets nobody again.
    onNetState();
    // The sleep and then a pump whose condition never holds give any answer to the extra state
    // message up to half a second to arrive and be dispatched; that pump returns false when its
    // 300 ms limit runs out, so its result is ignored.
    std::this_thread::sleep_for(200ms);
    pump([] { return false; }, 300ms);
    EXPECT_EQ(countOf("hello_ok"), 1u);
}

// After registering and signing out, the loop signs in twice with the same password, once by the
// name and once by the email in upper case, and each pass must end with the name river.
TEST_F(ClientTest, RegisterVerifySignOutAndSignInByNameAndEmail) {
    registerAndVerify("river");
    logout(false);
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_TRUE(sessionToken.empty());

    for (std::string id : {"river", "RIVER@example.org"}) {
        // Each pass waits for a captcha id before filling the form, because the previous pass
        // ended by signing out.
        ASSERT_TRUE(pump([&] { return !captchaId.empty(); }));
        setSlotText(SlotLoginId, id);
        setSlotText(SlotLoginPassword, "Correct-Horse-42");
        setSlotText(SlotCaptcha, "abcd");
        submitLogin();
        // Streaming the id and authError makes a failure report which of the two sign-ins failed
        // and what the client showed.
        ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << id << ": " << authError;
        EXPECT_EQ(clientState.me.name, "river");
        logout(false);
    }
}

TEST_F(ClientTest, AFailedSignInCostsThePictureAndShowsTheServersWords) {
    registerAndVerify("lake");
    logout(false);
    // Two captcha packets must have been handled before the count is taken, so the failed login
    // can be shown to bring exactly one more picture.
    ASSERT_TRUE(pump([&] { return countOf("captcha") >= 2; }));
    const size_t pictures = countOf("captcha");
    setSlotText(SlotLoginId, "lake");
    setSlotText(SlotLoginPassword, "wrong password");
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    // The step stays SignIn on failure, so the wait is on authBusy clearing rather than on a step
    // change.
    ASSERT_TRUE(pump([&] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_FALSE(authError.empty());
    // lastError returns the msg of the last error packet whose ctx is login, so this checks that
    // the server's text is shown unchanged.
    EXPECT_EQ(authError, lastError("login"));
    ASSERT_TRUE(pump([&] { return countOf("captcha") == pictures + 1; }));
}

TEST_F(ClientTest, ResumesOnANewConnectionAndDropsARejectedToken) {
    // With keepSignedIn set, the token from registration must be stored under the address and port
    // it was used with, which the next check reads back.
    keepSignedIn = true;
    registerAndVerify("brook");
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), sessionToken);
    // A new program run: nothing in memory, the stored token resumes.
    Net::stop();
    resetAuthState();
    Net::start();
    // pump tests its condition before each message it handles, so Resuming must be seen at one of
    // those checks before SignedIn is reached.
    ASSERT_TRUE(waitStep(AuthStep::Resuming));
    ASSERT_TRUE(waitStep(AuthStep::SignedIn)) << authError;
    EXPECT_EQ(clientState.me.name, "brook");

    // The token belongs to this server: another address is not offered it.
    EXPECT_EQ(loadSessionToken("localhost", server.port), "");

    // A token the server no longer knows ends on the sign-in form with its message.
    Net::stop();
    resetAuthState();
    // The value is set after resetAuthState, so the new connection starts with this unknown token
    // in sessionToken.
    sessionToken = "not-a-token";
    Net::start();
    // Exactly one error packet is awaited; the rejection must also leave the stored token empty
    // for this address and port, as the last check shows.
    ASSERT_TRUE(pump([&] { return countOf("error") == 1; }));
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_FALSE(authError.empty());
    EXPECT_EQ(authError, lastError("resume"));
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), "");
}

// keepSignedIn is left as SetUp leaves it, and registering must store no token.
TEST_F(ClientTest, KeepSignedInOffStoresNothing) {
    registerAndVerify("pond");
    EXPECT_EQ(loadSessionToken("127.0.0.1", server.port), "");
}

TEST_F(ClientTest, VerificationCodeRules) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegEmail, "tarn@example.org");
    setSlotText(SlotRegUsername, "tarn");
    setSlotText(SlotRegPassword, "Correct-Horse-42");
    setSlotText(SlotRegConfirm, "Correct-Horse-42");
    setSlotText(SlotCaptcha, "abcd");
    submitRegister(true, true);
    ASSERT_TRUE(waitStep(AuthStep::VerifyEmail)) << authError;

    // The info line must quote the address typed into SlotRegEmail.
    resendCode();
    ASSERT_TRUE(pump([&] { return authInfo == "We sent a new code to tarn@example.org."; })) << authInfo;
    // A wrong code keeps the step and shows the server's words; the code field is the user's.
    setSlotText(SlotVerifyCode, "000000");
    submitVerifyEmail();
    ASSERT_TRUE(pump([&] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::VerifyEmail);
    EXPECT_EQ(authError, lastError("verify_email"));
    // The failed verify also clears the resend notice, so only the error is shown.
    EXPECT_EQ(authInfo, "");
    // A ticket the server no longer knows sends the user back to sign in, message kept.
    authTicket = "stale";
    submitVerifyEmail();
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    EXPECT_NE(authError.find("Sign in again"), std::string::npos) << authError;
    EXPECT_EQ(authError, lastError("verify_email"));
}

TEST_F(ClientTest, AReconnectionWhileSignedInKeepsTheMainInterface) {
    registerAndVerify("creek");
    // The number of ready packets is taken as a baseline, so the wait below ends on the ready sent
    // for the new connection.
    const size_t readies = countOf("ready");
    std::vector<AuthStep> steps;
    Net::stop();  // the connection drops; the program (and its memory) stays
    Net::start();
    ASSERT_TRUE(pump([&] {
        steps.push_back(authStep);
        return countOf("ready") == readies + 1;
    }));
    // steps holds authStep at every check pump made during the reconnect, so any moment outside
    // SignedIn fails here.
    for (AuthStep s : steps) EXPECT_EQ(s, AuthStep::SignedIn);
    EXPECT_EQ(clientState.me.name, "creek");
}

// The shared scenarios drive the fixture through its harness members, such as mailCode, totpCode
// and reconnect.
TEST_F(ClientTest, TwoFactorSignIn) { twoFactorSignIn(*this, "fjord"); }

TEST_F(ClientTest, PasswordResetThenSignInWithTheNewPassword) { passwordReset(*this, "delta"); }

TEST_F(ClientTest, LocalChecksSendNothing) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    struct Case { const char* id; const char* password; const char* captcha; const char* error; };
    const Case cases[] = {
        {"", "pw", "x", "Enter your username or email and your password."},
        {"someone", "", "x", "Enter your username or email and your password."},
        {"someone", "pw", " ", "Type the characters from the robot check picture."},
    };
    // Each case fails a check made in the client, so authError is set and authBusy stays false
    // straight after submitLogin, with no pump.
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
    // The pump only waits out 300 ms, which gives a request that was sent by mistake time to be
    // answered; no error packet then means nothing went out.
    pump([] { return false; }, 300ms);
    EXPECT_EQ(countOf("error"), 0u);  // nothing reached the server
}

TEST_F(ClientTest, ALateUsernameAnswerIsIgnored) {
    ASSERT_TRUE(waitStep(AuthStep::SignIn));
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegUsername, "alpine");
    usernameEdited();
    // usernameCheckDue sends a check for "alpine". The edit that follows makes its answer stale,
    // so usernameCheck.result must still be 0 after the first uname packet. The second check, for
    // "alpine2", sets result to 1 with a message.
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
