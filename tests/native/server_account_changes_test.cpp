// Password reset by mail, and changing the password or the e-mail address while signed in.
#include <csignal>

#include "tests/native/accounts_fixture.h"

TEST_F(ServerAccounts, PasswordResetEndsEverySession) {
    start();
    auto a = greeted();
    const std::string oldToken = signUp(*a, "rupert", "rupert@example.org");
    auto b = greeted();

    // The answer is the same whether or not the address has an account.
    for (const char* email : {"ghost@example.org", "RUPERT@example.org"}) {
        b->send(pkt("pw_reset_begin", {{"email", email}}));
        Pkt sent = nextPkt(*b);
        EXPECT_EQ(sent.type, "code_sent");
        EXPECT_EQ(sent.get("ctx"), "reset");
        EXPECT_EQ(sent.get("email"), email);
    }
    EXPECT_EQ(errorFor(*b, pkt("pw_reset_begin", {{"email", "no-at-sign"}})),
              "Enter the email address you signed up with.");
    // No mail goes to the unknown address; the upper-case request sends one mail to the stored
    // lower-case address.
    EXPECT_TRUE(mail.next("ghost@example.org").empty());
    const std::string m = mail.next("rupert@example.org");
    EXPECT_NE(m.find("Subject: Your Parlenza password reset code"), std::string::npos) << m;
    const std::string code = codeIn(m);
    ASSERT_EQ(code.size(), 6u);

    const std::string next = "Copper-Lantern-88";
    // Picks a code that is guaranteed to differ from the real one.
    const std::string wrong = code == "111111" ? "222222" : "111111";
    const std::string refused = "That code isn't right or has expired.";
    EXPECT_EQ(errorFor(*b, pkt("pw_reset", {{"email", "rupert@example.org"}, {"code", wrong}, {"new", next}})), refused);
    // A valid code only works with the address it was sent to.
    EXPECT_EQ(errorFor(*b, pkt("pw_reset", {{"email", "ghost@example.org"}, {"code", code}, {"new", next}})), refused);
    EXPECT_EQ(errorFor(*b, pkt("pw_reset", {{"email", "rupert@example.org"}, {"code", code}, {"new", "weak"}})),
              "Choose a stronger password (see the checklist).");

    b->send(pkt("pw_reset", {{"email", "rupert@example.org"}, {"code", code}, {"new", next}}));
    Pkt ok = nextPkt(*b);
    EXPECT_EQ(ok.type, "ok") << ok.get("msg");
    EXPECT_EQ(ok.get("ctx"), "pw_reset");
    EXPECT_FALSE(ok.get("msg").empty());
    // A successful reset signs out every other session, here the one on a.
    EXPECT_EQ(nextPkt(*a).type, "logged_out");
    // The code works only once; the same request now fails.
    EXPECT_EQ(errorFor(*b, pkt("pw_reset", {{"email", "rupert@example.org"}, {"code", code}, {"new", next}})), refused);

    auto c = greeted();
    // The old session token no longer resumes and gets a reply tagged "resume".
    c->send(pkt("resume", {{"token", oldToken}}));
    EXPECT_EQ(nextPkt(*c).get("ctx"), "resume");
    // The old password is refused and only the new one signs in.
    EXPECT_EQ(errorFor(*c, loginPkt("rupert", kPassword)), "Wrong username, email or password.");
    signInOk(*c, "rupert", "rupert", next);
    // The server must exit with status 0 on SIGTERM; its log is printed on failure.
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();
}

TEST_F(ServerAccounts, ChangePassword) {
    start();
    auto c = greeted();
    signUp(*c, "sybil", "sybil@example.org");
    const std::string next = "Granite-Meadow-19";
    EXPECT_EQ(errorFor(*c, pkt("change_password", {{"password", "Wrong-Pass-1"}, {"new", next}})),
              "Your current password is wrong.");
    // A new password that contains the username counts as too weak.
    EXPECT_EQ(errorFor(*c, pkt("change_password", {{"password", kPassword}, {"new", "sybil-Pass-1"}})),
              "Choose a stronger password (see the checklist).");
    // An empty "code" field is accepted for this account.
    c->send(pkt("change_password", {{"password", kPassword}, {"new", next}, {"code", ""}}));
    Pkt ok = nextPkt(*c);
    EXPECT_EQ(ok.type, "ok") << ok.get("msg");
    EXPECT_EQ(ok.get("ctx"), "change_password");
    auto d = greeted();
    // From a new connection, the old password is refused and the new one signs in.
    EXPECT_EQ(errorFor(*d, loginPkt("sybil", kPassword)), "Wrong username, email or password.");
    signInOk(*d, "sybil", "sybil", next);
}

TEST_F(ServerAccounts, ChangeEmailWithACodeSentToTheNewAddress) {
    start();
    auto c = greeted();
    signUp(*c, "trudy", "trudy@example.org");
    auto other = greeted();
    signUp(*other, "victor", "victor@example.org");

    // The address check ignores case, both against other accounts and against the account's own
    // address.
    EXPECT_EQ(errorFor(*c, pkt("change_email", {{"email", "Victor@example.org"}, {"password", kPassword}})),
              "An account with that email already exists.");
    EXPECT_EQ(errorFor(*c, pkt("change_email", {{"email", "TRUDY@example.org"}, {"password", kPassword}})),
              "That's already your email address.");
    EXPECT_EQ(errorFor(*c, pkt("change_email", {{"email", "new@example.org"}, {"password", "Wrong-Pass-1"}})),
              "Your current password is wrong.");
    // Confirming with no change started gives its own message.
    EXPECT_EQ(errorFor(*c, Pkt("change_email_confirm")), "No email change is waiting. Start the change first.");

    c->send(pkt("change_email", {{"email", "trudy.new@example.org"}, {"password", kPassword}, {"code", ""}}));
    Pkt sent = nextPkt(*c);
    EXPECT_EQ(sent.type, "code_sent") << sent.get("msg");
    EXPECT_EQ(sent.get("ctx"), "change_email");
    EXPECT_EQ(sent.get("email"), "trudy.new@example.org");
    // The code goes only to the new address; the old one gets nothing.
    EXPECT_TRUE(mail.next("trudy@example.org").empty());
    const std::string code = codeIn(mail.next("trudy.new@example.org"));
    ASSERT_EQ(code.size(), 6u);

    const std::string wrong = code == "111111" ? "222222" : "111111";
    EXPECT_EQ(errorFor(*c, pkt("change_email_confirm", {{"code", wrong}})),
              "That code isn't right. Check the email and try once more.");
    c->send(pkt("change_email_confirm", {{"code", code}}));
    Pkt ok = nextPkt(*c);
    EXPECT_EQ(ok.type, "ok") << ok.get("msg");
    EXPECT_EQ(ok.get("ctx"), "change_email");
    EXPECT_EQ(ok.get("email"), "trudy.new@example.org");

    auto d = greeted();
    // After the change, the old address no longer signs in and the new one does.
    EXPECT_EQ(errorFor(*d, loginPkt("trudy@example.org", kPassword)), "Wrong username, email or password.");
    signInOk(*d, "trudy.new@example.org", "trudy");
}
