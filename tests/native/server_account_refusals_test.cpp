// What the server refuses in the account flows, and how it says so: bad registration
// fields, taken names, the robot check, requests that need a session, oversized input,
// and the rate limits.
#include <png.h>

#include <cstring>

#include "tests/native/accounts_fixture.h"

namespace {

// Width and height of a PNG, or {0, 0} when it does not decode.
std::pair<int, int> pngSize(const std::string& bytes) {
    png_image img;
    // The simplified libpng API requires the struct zeroed and its version set before reading.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {0, 0};
    img.format = PNG_FORMAT_RGB;
    // The whole image is decoded into an RGB buffer sized by PNG_IMAGE_SIZE, so a file with a
    // valid header but broken pixel data still returns {0, 0}.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr);
    return ok ? std::pair{int(img.width), int(img.height)} : std::pair{0, 0};
}

}  // namespace

TEST_F(ServerAccounts, RegistrationRefusals) {
    start();
    auto c = greeted();
    signUp(*c, "Taken_1", "taken@example.org");

    struct Case {
        const char* key;
        std::string value;
        const char* says;
    };
    // Each row changes one field of an otherwise valid registration and expects this substring in
    // the error. The username is 33 characters, one over the limit, and the password is 5003
    // characters.
    const Case cases[] = {
        {"email", "nope", "valid email"},
        {"email", "a b@example.org", "valid email"},
        {"email", "a@b.c\r\nBcc: x@y.z", "valid email"},
        {"username", "x", "Username: 2-32"},
        {"username", "bad name!", "Username: 2-32"},
        {"username", std::string(33, 'a'), "Username: 2-32"},
        {"phone", "+12", "phone number"},
        {"phone", "+1 555 1234", "phone number"},
        {"password", "Sh0rt!", "stronger password"},
        {"password", "alllowercaseletters", "stronger password"},
        {"password", "MyPassword99", "stronger password"},    // a common word
        {"password", "Newbie_99_Xx", "stronger password"},    // contains the username
        {"password", "Q" + std::string(5000, 'w') + "1!", "too long"},
        {"age", "0", "minimum age"},
        {"tos", "", "Terms of Service"},
        {"cap", "", "robot check"},
        {"username", "TAKEN_1", "username is taken"},
        {"email", "TAKEN@example.org", "email already exists"},
    };
    // A fresh packet per row means each refusal comes from that row's one changed field.
    for (const Case& k : cases) {
        Pkt p = registerPkt("newbie_99", "newbie@example.org", kPassword);
        p.set(k.key, k.value);
        const std::string msg = errorFor(*c, p);
        EXPECT_NE(msg.find(k.says), std::string::npos) << k.key << "=" << k.value << ": " << msg;
    }
    // None of the refused registrations may send mail.
    EXPECT_EQ(mail.unread(), 0);
    // A bare packet with no fields at all is refused the same way.
    EXPECT_FALSE(errorFor(*c, Pkt("register")).empty());
    // A valid phone number is accepted.
    Pkt p = registerPkt("newbie_99", "newbie@example.org", kPassword);
    p.set("phone", "+4915123456789");
    c->send(p);
    // With a valid phone, registration reaches the email verification step.
    EXPECT_EQ(nextPkt(*c).type, "need_verify");
}

TEST_F(ServerAccounts, RobotCheckPicturesAnswerOnce) {
    start({"--captcha", "on"});
    // With --captcha on, the startup output must not say the check is off.
    EXPECT_EQ(server.stdoutText.find("robot check is OFF"), std::string::npos);
    auto c = greeted();
    c->send(Pkt("captcha_new"));
    Pkt cap = nextPkt(*c);
    ASSERT_EQ(cap.type, "captcha");
    EXPECT_EQ(cap.get("id").size(), 32u);
    // The id is 32 characters and the picture a 220 by 76 PNG that decodes.
    EXPECT_EQ(pngSize(cap.get("img")), (std::pair{220, 76}));

    Pkt login = loginPkt("someone", kPassword);
    login.set("cap_id", cap.get("id")).set("cap", "");
    EXPECT_EQ(errorFor(*c, login), "Type the characters from the robot check picture.");
    // The empty answer used the picture up; so does a wrong one ("Z" is never drawn).
    c->send(Pkt("captcha_new"));
    const std::string id = nextPkt(*c).get("id");
    login.set("cap_id", id).set("cap", "ZZZZZ");
    EXPECT_EQ(errorFor(*c, login), "The robot check answer was wrong. Try the new picture.");
    // Resending the same id shows the picture is spent after one answer, even a wrong one; an
    // unknown id gets the same expired message.
    EXPECT_EQ(errorFor(*c, login), "The robot check picture expired. Try the new one.");
    Pkt reg = registerPkt("someone", "someone@example.org", kPassword);
    reg.set("cap_id", "unknown").set("cap", "ACDEF");
    EXPECT_EQ(errorFor(*c, reg), "The robot check picture expired. Try the new one.");
}

TEST_F(ServerAccounts, SignedOutRequestsAndOddInput) {
    start();
    auto c = greeted();
    // Account-changing requests made before sign-in are all refused with the same message.
    for (const char* type : {"change_password", "change_email", "change_email_confirm", "totp_begin",
                             "totp_enable", "totp_disable"})
        EXPECT_EQ(errorFor(*c, Pkt(type)), "Sign in first.") << type;
    // No answer is read here because none is sent; the next packet read belongs to signUp.
    c->send(Pkt("logout"));  // nothing to end: no answer

    signUp(*c, "mallory", "mallory@example.org");
    // A 100000-character name and a 2 MiB password (2u << 20 = 2097152 bytes) get only the usual
    // wrong-credentials reply.
    EXPECT_EQ(errorFor(*c, loginPkt(std::string(100000, 'm'), kPassword), "login"),
              "Wrong username, email or password.");
    EXPECT_EQ(errorFor(*c, loginPkt("mallory", std::string(2u << 20, 'p'))), "Wrong username, email or password.");
    // A made-up ticket and a ticket of control bytes are refused with some error.
    EXPECT_FALSE(errorFor(*c, pkt("login2fa", {{"ticket", std::string(64, 'g')}, {"code", "123456"}})).empty());
    EXPECT_FALSE(errorFor(*c, pkt("verify_email", {{"ticket", "\x01\x02"}, {"code", "123456"}})).empty());
    EXPECT_FALSE(errorFor(*c, Pkt("login")).empty());

    // One password job per connection at a time.
    c->send(loginPkt("mallory", kPassword));
    c->send(loginPkt("mallory", kPassword));
    Pkt busy = nextPkt(*c);
    EXPECT_EQ(busy.type, "error");
    EXPECT_EQ(busy.get("msg"), "Still working on your last request.");
    expectSignedIn(*c, "mallory");

    // The connection still answers afterwards.
    c->send(Pkt("ping"));
    EXPECT_EQ(nextPkt(*c).type, "pong");
}

TEST_F(ServerAccounts, RateLimitsRefuseWithClearMessages) {
    start({"--limit-signin", "4", "--limit-account", "2", "--limit-register", "2", "--limit-mail", "2",
           "--limit-captcha", "2", "--limit-check", "2"});
    auto c = greeted();
    for (int i = 0; i < 2; ++i) {
        c->send(Pkt("captcha_new"));
        EXPECT_EQ(nextPkt(*c).type, "captcha");
    }
    // With --limit-captcha 2, the third picture is refused.
    EXPECT_EQ(errorFor(*c, Pkt("captcha_new")), "Too many robot-check pictures. Wait a minute.");
    // --limit-check 2 makes the third username check answer ok = "0" instead of an error.
    for (const char* ok : {"1", "1", "0"}) {
        c->send(pkt("username_check", {{"username", "nobody"}}));
        EXPECT_EQ(nextPkt(*c).get("ok"), ok);
    }

    c->send(registerPkt("oscar", "oscar@example.org", kPassword));
    Pkt nv = nextPkt(*c);
    ASSERT_EQ(nv.type, "need_verify");
    c->send(registerPkt("peggy", "peggy@example.org", kPassword));
    EXPECT_EQ(nextPkt(*c).type, "need_verify");
    // --limit-register 2 allows oscar and peggy and refuses trent.
    EXPECT_EQ(errorFor(*c, registerPkt("trent", "trent@example.org", kPassword)),
              "Too many new accounts from your address. Please wait a while.");

    // The registration mail was the first of two for the account.
    c->send(pkt("resend_code", {{"ticket", nv.get("ticket")}}));
    EXPECT_EQ(nextPkt(*c).type, "code_sent");
    EXPECT_EQ(errorFor(*c, pkt("resend_code", {{"ticket", nv.get("ticket")}})),
              "Too many emails sent. Wait a while before asking for another code.");

    // Two failures lock the account even for the right password; the address runs out after four tries.
    EXPECT_EQ(errorFor(*c, loginPkt("oscar", "Wrong-Pass-1")), "Wrong username, email or password.");
    EXPECT_EQ(errorFor(*c, loginPkt("oscar@example.org", "Wrong-Pass-2")), "Wrong username, email or password.");
    EXPECT_EQ(errorFor(*c, loginPkt("oscar", kPassword)), "Too many failed sign-ins for this account. Wait a few minutes.");
    // peggy's attempt is the fourth from this address and still reaches verification; the fifth
    // hits --limit-signin 4.
    c->send(loginPkt("peggy", kPassword));
    EXPECT_EQ(nextPkt(*c).type, "need_verify");
    EXPECT_EQ(errorFor(*c, loginPkt("peggy", kPassword)), "Too many sign-in attempts. Wait a few minutes.");
}
