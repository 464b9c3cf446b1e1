// Two-factor sign-in against the real server, with authenticator codes computed by oathtool.
#include <csignal>
#include <ctime>
#include <set>
#include <thread>

#include "tests/native/accounts_fixture.h"

namespace {

// In these tests, an error text containing "again" means the sign-in ticket is gone. Text without
// it means the user stays on the code step.
bool saysAgain(const std::string& msg) { return msg.find("again") != std::string::npos; }

}  // namespace

// Keeps the secret and the recovery codes from turnOn, so the tests can compute codes and use
// recovery codes later.
struct ServerTwoFactor : ServerAccounts {
    std::string secret;
    std::vector<std::string> recovery;

    // Turns two-factor on for the signed-in connection with the code of the previous step,
    // leaving the current and the next step's codes for the tests.
    void turnOn(TlsClient& c, const std::string& name) {
        c.send(Pkt("totp_begin"));
        Pkt setup = nextPkt(c);
        ASSERT_EQ(setup.type, "totp_setup") << setup.get("msg");
        secret = setup.get("secret");
        // The secret must be 32 characters, and the setup URI must not exceed 213 bytes.
        ASSERT_EQ(secret.size(), 32u);
        const std::string uri = setup.get("uri");
        EXPECT_EQ(uri, "otpauth://totp/Parlenza:" + name + "?secret=" + secret + "&issuer=Parlenza");
        EXPECT_LE(uri.size(), 213u);

        // A code that is not digits is refused without any talk of starting again, so setup can go
        // on.
        EXPECT_FALSE(saysAgain(errorFor(c, pkt("totp_enable", {{"code", "abcdef"}}))));
        waitForFreshTotpStep();
        c.send(pkt("totp_enable", {{"code", oathtoolCode(secret, std::time(nullptr) - 30)}}));
        Pkt on = nextPkt(c);
        ASSERT_EQ(on.type, "totp_on") << on.get("msg");
        // Ten recovery codes of 8 to 12 characters, all different from each other.
        ASSERT_EQ(on.records.size(), 10u);
        std::set<std::string> distinct;
        for (const auto& r : on.records) {
            const std::string code = recordGet(r, "code");
            EXPECT_GE(code.size(), 8u);
            EXPECT_LE(code.size(), 12u);
            distinct.insert(code);
            recovery.push_back(code);
        }
        EXPECT_EQ(distinct.size(), 10u);
    }

    // "login" answered with "need_2fa"; returns the ticket.
    std::string needTwoFactor(TlsClient& c, const std::string& id) {
        c.send(loginPkt(id, kPassword));
        Pkt p = nextPkt(c);
        EXPECT_EQ(p.type, "need_2fa") << p.get("msg");
        EXPECT_FALSE(p.get("ticket").empty());
        return p.get("ticket");
    }
};

// One test covers setting up two-factor, sign-in with a current code, refusal of a spent ticket
// and a reused code, single-use recovery codes in any case, and turning two-factor off.
TEST_F(ServerTwoFactor, AuthenticatorAndRecoveryCodes) {
    start();
    auto c = greeted();
    signUp(*c, "grace", "grace@example.org");
    ASSERT_NO_FATAL_FAILURE(turnOn(*c, "grace"));
    EXPECT_EQ(errorFor(*c, Pkt("totp_begin")), "Two-factor authentication is already on.");

    auto d = greeted();
    std::string ticket = needTwoFactor(*d, "grace");
    // A wrong code keeps the user on the step: its text must not say "again".
    const std::string far = oathtoolCode(secret, std::time(nullptr) + 3600);
    std::string msg = errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", far}}));
    EXPECT_FALSE(saysAgain(msg)) << msg;
    msg = errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", ""}}));
    EXPECT_FALSE(saysAgain(msg)) << msg;

    // The current step's code, which turnOn left unused.
    const std::string now = oathtoolCode(secret, std::time(nullptr));
    d->send(pkt("login2fa", {{"ticket", ticket}, {"code", now}}));
    Pkt ok = nextPkt(*d);
    ASSERT_EQ(ok.type, "auth_ok") << ok.get("msg");
    EXPECT_EQ(ok.get("totp"), "1");
    EXPECT_EQ(nextPkt(*d).type, "ready");
    // The ticket is used up; the same code does not work a second time.
    msg = errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", now}}));
    EXPECT_TRUE(saysAgain(msg)) << msg;
    ticket = needTwoFactor(*d, "grace@example.org");
    // A new ticket, this time requested by email address. The code already spent is refused, but
    // the step stays open.
    EXPECT_FALSE(saysAgain(errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", now}}))));

    // A recovery code works once, typed in any case.
    std::string upper = recovery[3];
    // Upper-casing the recovery code must not stop it from being accepted.
    for (char& ch : upper) ch = char(std::toupper((unsigned char)ch));
    d->send(pkt("login2fa", {{"ticket", ticket}, {"code", upper}}));
    expectSignedIn(*d, "grace");
    ticket = needTwoFactor(*d, "grace");
    EXPECT_FALSE(saysAgain(errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", recovery[3]}}))));
    d->send(pkt("login2fa", {{"ticket", ticket}, {"code", recovery[4]}}));
    expectSignedIn(*d, "grace");

    // Turning it off needs the password and a code that was not used yet.
    EXPECT_EQ(errorFor(*d, pkt("totp_disable", {{"password", "Wrong-Pass-1"}, {"code", recovery[5]}})),
              "Your current password is wrong.");
    EXPECT_EQ(errorFor(*d, pkt("totp_disable", {{"password", kPassword}, {"code", now}})),
              "That two-factor code isn't valid.");
    d->send(pkt("totp_disable", {{"password", kPassword}, {"code", oathtoolCode(secret, std::time(nullptr) + 30)}}));
    EXPECT_EQ(nextPkt(*d).type, "totp_off");
    auto e = greeted();
    // With two-factor off, a plain password sign-in succeeds with no code step.
    signInOk(*e, "grace", "grace");
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();
}

TEST_F(ServerTwoFactor, TooManyWrongCodesEndTheSignIn) {
    start();
    auto c = greeted();
    signUp(*c, "heidi", "heidi@example.org");
    ASSERT_NO_FATAL_FAILURE(turnOn(*c, "heidi"));
    auto d = greeted();
    const std::string ticket = needTwoFactor(*d, "heidi");
    std::string msg;
    // After five wrong codes, the last reply ends the sign-in.
    for (int i = 0; i < 5; ++i) msg = errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", "zz-not-a-code"}}));
    EXPECT_EQ(msg, "Too many wrong codes. Sign in again.");
    // The ticket is gone even for the right code.
    EXPECT_TRUE(saysAgain(errorFor(*d, pkt("login2fa", {{"ticket", ticket}, {"code", recovery[0]}}))));
}

TEST_F(ServerTwoFactor, ExpiredStepsSendTheUserBackToSignIn) {
    // Tickets live 2 seconds, and the sleep below lasts 3.1 seconds. Both the two-factor ticket
    // and the e-mail verification ticket must then send the user back to sign in.
    start({"--ticket-lifetime", "2"});
    auto c = greeted();
    signUp(*c, "ivan", "ivan@example.org");
    ASSERT_NO_FATAL_FAILURE(turnOn(*c, "ivan"));
    auto d = greeted();
    const std::string twoFactor = needTwoFactor(*d, "ivan");
    c->send(registerPkt("judy", "judy@example.org", kPassword));
    Pkt nv = nextPkt(*c);
    ASSERT_EQ(nv.type, "need_verify");
    const std::string code = codeIn(mail.next("judy@example.org"));

    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    std::string msg = errorFor(*d, pkt("login2fa", {{"ticket", twoFactor}, {"code", recovery[0]}}));
    EXPECT_TRUE(saysAgain(msg)) << msg;
    msg = errorFor(*c, pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", code}}));
    EXPECT_NE(msg.find("Sign in again"), std::string::npos) << msg;
    msg = errorFor(*c, pkt("resend_code", {{"ticket", nv.get("ticket")}}));
    EXPECT_NE(msg.find("Sign in again"), std::string::npos) << msg;
}

TEST_F(ServerAccounts, ExpiredMailCodeAsksForANewOne) {
    // Only the mail code expires, after 2 seconds, and the ticket stays valid. So resend_code
    // gives a new code that signs the user in.
    start({"--code-lifetime", "2"});
    auto c = greeted();
    c->send(registerPkt("kim", "kim@example.org", kPassword));
    Pkt nv = nextPkt(*c);
    ASSERT_EQ(nv.type, "need_verify");
    const std::string old = codeIn(mail.next("kim@example.org"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    const std::string msg = errorFor(*c, pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", old}}));
    EXPECT_EQ(msg, "That code has expired. Ask for a new code.");
    c->send(pkt("resend_code", {{"ticket", nv.get("ticket")}}));
    EXPECT_EQ(nextPkt(*c).type, "code_sent");
    c->send(pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", codeIn(mail.next("kim@example.org"))}}));
    expectSignedIn(*c, "kim");
}
