// The real server in a temporary folder, with helpers to greet it and to create accounts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/account_steps.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_client.h"

constexpr const char* kPassword = "Velvet-Harbor-42";

struct ServerAccounts : ::testing::Test {
    TempDir tmp;
    ServerProcess server;
    MailBox mail;

    std::string data() const { return tmp / "data"; }

    // The robot check accepts anything and no rate limit applies, unless `extra` (which
    // comes later on the command line and so wins) says otherwise.
    void start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--captcha", "off", "--limit-signin", "0", "--limit-account", "0",
                                         "--limit-register", "0", "--limit-mail", "0", "--limit-captcha", "0",
                                         "--limit-check", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.start(data(), args)) << server.log();
        mail.dir = data() + "/mail";
    }

    // A connection that said "hello" and got "hello_ok".
    std::unique_ptr<TlsClient> greeted() {
        auto c = std::make_unique<TlsClient>();
        EXPECT_TRUE(c->connect(server.port)) << c->error;
        c->send(pkt("hello", {{"client", "Parlenza/2.0"}, {"ver", "9"}}));
        EXPECT_EQ(nextPkt(*c).type, "hello_ok");
        return c;
    }

    // Expects "auth_ok" then "ready"; returns the token ("" when the answer was different).
    std::string expectSignedIn(TlsClient& c, const std::string& name) {
        Pkt ok = nextPkt(c);
        EXPECT_EQ(ok.type, "auth_ok") << ok.get("msg");
        EXPECT_EQ(ok.get("name"), name);
        Pkt ready = nextPkt(c);
        EXPECT_EQ(ready.type, "ready");
        return ok.type == "auth_ok" && ready.type == "ready" ? ok.get("token") : std::string();
    }

    // Registers and confirms the address; the connection ends signed in. Returns the token.
    std::string signUp(TlsClient& c, const std::string& name, const std::string& email,
                       const std::string& password = kPassword) {
        c.send(registerPkt(name, email, password));
        Pkt nv = nextPkt(c);
        EXPECT_EQ(nv.type, "need_verify") << nv.get("msg");
        const std::string code = codeIn(mail.next(email));
        EXPECT_EQ(code.size(), 6u);
        c.send(pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", code}}));
        return expectSignedIn(c, name);
    }

    // Signs in with a password on an account without two-factor. Returns the token.
    std::string signInOk(TlsClient& c, const std::string& id, const std::string& name,
                         const std::string& password = kPassword) {
        c.send(loginPkt(id, password));
        return expectSignedIn(c, name);
    }

    // The "error" answer to `p`, checked for its ctx; returns its msg.
    std::string errorFor(TlsClient& c, const Pkt& p, const std::string& ctx = "") {
        c.send(p);
        Pkt e = nextPkt(c);
        EXPECT_EQ(e.type, "error") << p.type;
        EXPECT_EQ(e.get("ctx"), ctx.empty() ? p.type : ctx);
        return e.get("msg");
    }
};
