// Account flows against the real server: greeting, registration with the mailed code,
// signing in, resuming on a new connection, and signing out.
#include <csignal>
#include <fstream>
#include <sqlite3.h>
#include <sstream>

#include "server/secrets.h"
#include "tests/native/accounts_fixture.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened, such as an absent "-wal" file,
// gives an empty string, so the secret search below can still concatenate it without a special
// case.
std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// One column of the first row of a query on the server's database; empty when no row.
std::string dbValue(const std::string& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    // The database is opened read-only, so the check cannot change what the running server stored.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Only the first column of the first row is read. Reading it as a blob keeps every byte,
        // including zero bytes, which the binary token hash compared against sha256 output may
        // contain.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
        // sqlite3_finalize on a null statement does nothing, so it can run even when prepare
        // failed.
        sqlite3_finalize(st);
    }
    // sqlite3_open_v2 can hand back a handle even when it fails, and closing a null handle is
    // harmless, so this close runs on every path.
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST_F(ServerAccounts, HelloCarriesTheSettings) {
    // The hello_ok fields must mirror these flags: "--gifs on" is reported as "1", and the
    // provider name and country code are repeated as given.
    start({"--gifs", "on", "--gifp", "provider-b", "--cc", "DE"});
    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    c.send(pkt("hello", {{"client", "Parlenza/2.0"}, {"ver", "9"}}));
    Pkt ok = nextPkt(c);
    EXPECT_EQ(ok.type, "hello_ok");
    EXPECT_EQ(ok.get("mail"), "1");
    EXPECT_EQ(ok.get("gifs"), "1");
    EXPECT_EQ(ok.get("gifp"), "provider-b");
    EXPECT_EQ(ok.get("cc"), "DE");
    // The development switch is announced on stdout and in the log.
    EXPECT_NE(server.stdoutText.find("robot check is OFF"), std::string::npos) << server.stdoutText;
    EXPECT_NE(server.log().find("robot check is OFF"), std::string::npos);
}

TEST_F(ServerAccounts, AClientNameCannotForgeALogLine) {
    start();
    TlsClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.error;
    // The client name carries a newline, a carriage return and an ANSI escape that would clear a
    // terminal. Together they try to make a fake "signed in" line appear in the server log.
    c.send(pkt("hello", {{"client", "x\nconn 1 signed in as user 1\r\x1b[2J"}, {"ver", "9"}}));
    EXPECT_EQ(nextPkt(c).type, "hello_ok");
    const std::string log = server.log();
    EXPECT_NE(log.find("hello from x?conn 1 signed in as user 1??[2J"), std::string::npos) << log;
    // No log line may start with the forged text, which would be the case if the newline had been
    // written through.
    EXPECT_EQ(log.find("\nconn 1 signed in"), std::string::npos) << log;
}

TEST_F(ServerAccounts, RegisterVerifyAndSignInByNameAndEmail) {
    start();
    auto c = greeted();
    c->send(registerPkt("Alice.W", "alice@example.org", kPassword));
    Pkt nv = nextPkt(*c);
    ASSERT_EQ(nv.type, "need_verify") << nv.get("msg");
    EXPECT_EQ(nv.get("email"), "alice@example.org");
    // The ticket ties later verify_email and resend_code requests to this pending registration.
    EXPECT_FALSE(nv.get("ticket").empty());

    const std::string m = mail.next("alice@example.org");
    ASSERT_FALSE(m.empty());
    EXPECT_NE(m.find("To: alice@example.org\r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("Subject: Your Parlenza verification code\r\n"), std::string::npos) << m;
    const std::string code = codeIn(m);
    ASSERT_EQ(code.size(), 6u) << m;
    // The verification mail is written as a file under the data directory's "mail" folder, which
    // is where mail.next finds it.
    EXPECT_NE(server.log().find("mail written: " + data() + "/mail/"), std::string::npos);

    // A wrong code keeps the user on the step (no "Sign in again").
    const std::string wrong = code == "111111" ? "222222" : "111111";
    std::string msg = errorFor(*c, pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", wrong}}));
    EXPECT_EQ(msg.find("Sign in again"), std::string::npos) << msg;

    c->send(pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", code}}));
    Pkt ok = nextPkt(*c);
    ASSERT_EQ(ok.type, "auth_ok") << ok.get("msg");
    const int64_t uid = toInt(ok.get("uid"));
    EXPECT_GT(uid, 0);
    EXPECT_EQ(ok.get("name"), "Alice.W");
    EXPECT_EQ(ok.get("email"), "alice@example.org");
    EXPECT_EQ(ok.get("totp"), "0");
    EXPECT_EQ(ok.get("status"), "online");
    // The creation time must be within 60 seconds of the test's own clock.
    EXPECT_NEAR(double(toInt(ok.get("created"))), double(std::time(nullptr)), 60);
    const std::string token = ok.get("token");
    // The token is 64 hex characters, that is 32 bytes, as the fromHex decoding further down
    // relies on.
    EXPECT_EQ(token.size(), 64u);
    // count checks that each profile key is present in the record, even when its value is empty.
    for (const char* key : {"display", "phone", "custom", "bio", "pronouns", "banner"})
        EXPECT_EQ(ok.records[0].count(key), 1u) << key;

    // ready follows auth_ok on the same connection, and its single record is the user's own entry,
    // of kind "u".
    Pkt ready = nextPkt(*c);
    ASSERT_EQ(ready.type, "ready");
    ASSERT_EQ(ready.records.size(), 1u);
    const auto& u = ready.records[0];
    EXPECT_EQ(recordGet(u, "k"), "u");
    EXPECT_EQ(toInt(recordGet(u, "uid")), uid);
    EXPECT_EQ(recordGet(u, "name"), "Alice.W");
    for (const char* key : {"earned", "bh", "founder"}) EXPECT_EQ(u.count(key), 1u) << key;

    // The same code does not work twice; the account signs in by name and by address,
    // ignoring case, and each sign-in is a new session.
    errorFor(*c, pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", code}}));
    // A second connection signs in twice, and each sign-in gets its own token.
    auto d = greeted();
    // A lowercased name and an uppercased address both resolve to the account stored as "Alice.W".
    const std::string t1 = signInOk(*d, "alice.w", "Alice.W");
    const std::string t2 = signInOk(*d, "ALICE@example.org", "Alice.W");
    EXPECT_EQ(t1.size(), 64u);
    EXPECT_NE(t1, t2);
    EXPECT_NE(t1, token);
    // A wrong password and an unknown user produce the identical message, so the reply does not
    // reveal which of the two failed.
    msg = errorFor(*d, loginPkt("Alice.W", "Velvet-Harbor-43"));
    EXPECT_EQ(msg, "Wrong username, email or password.");
    EXPECT_EQ(errorFor(*d, loginPkt("nobody", kPassword)), msg);

    // Only hashes are stored, and no secret reaches the log.
    const std::string dbPath = data() + "/parlenza.db";
    // rfind with position 0 is a prefix test: the stored password hash must start with
    // "$argon2id$".
    EXPECT_EQ(dbValue(dbPath, "SELECT pw_hash FROM users").rfind("$argon2id$", 0), 0u);
    // The lowest session id is the one created when the email was verified, so its hash must
    // belong to the first token.
    const std::string stored = dbValue(dbPath, "SELECT token_hash FROM sessions ORDER BY id LIMIT 1");
    // The session row holds the SHA-256 of the 32 raw token bytes, not of the hex text the client
    // sees.
    EXPECT_EQ(stored, sha256(*fromHex(token)));
    // The WAL file is included because recent writes may still sit there rather than in the main
    // database file.
    const std::string everything = fileText(dbPath) + fileText(dbPath + "-wal") + server.log();
    for (const std::string& secret : {std::string(kPassword), token, t1, code})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();  // a clean exit: no leak or sanitizer report
}

TEST_F(ServerAccounts, UnverifiedAccountIsSentToVerificationWithANewCode) {
    start();
    auto c = greeted();
    c->send(registerPkt("bob", "bob@example.org", kPassword));
    ASSERT_EQ(nextPkt(*c).type, "need_verify");
    // The first code comes from the registration mail. Each later step mails another code to the
    // same address.
    const std::string first = codeIn(mail.next("bob@example.org"));

    auto d = greeted();
    // Signing in to an account that is not yet verified, even from another connection, answers
    // need_verify instead of auth_ok, and a second code is mailed.
    d->send(loginPkt("bob", kPassword));
    Pkt nv = nextPkt(*d);
    ASSERT_EQ(nv.type, "need_verify");
    EXPECT_EQ(nv.get("email"), "bob@example.org");
    const std::string second = codeIn(mail.next("bob@example.org"));
    ASSERT_EQ(second.size(), 6u);

    // "resend_code" replaces the code again; only the newest one works.
    d->send(pkt("resend_code", {{"ticket", nv.get("ticket")}}));
    Pkt sent = nextPkt(*d);
    EXPECT_EQ(sent.type, "code_sent");
    EXPECT_EQ(sent.get("ctx"), "verify");
    const std::string third = codeIn(mail.next("bob@example.org"));
    ASSERT_EQ(third.size(), 6u);
    // A code that happens to equal the third one is skipped, because that guess would be accepted.
    for (const std::string& old : {first, second})
        if (old != third) errorFor(*d, pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", old}}));
    d->send(pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", third}}));
    expectSignedIn(*d, "bob");
}

TEST_F(ServerAccounts, UsernameCheck) {
    start();
    auto c = greeted();
    signUp(*c, "carol", "carol@example.org");
    struct Case {
        const char* name;
        const char* ok;
    };
    // "dave" is free. "CAROL" clashes with the existing "carol" despite the different case. "x"
    // and "no spaces" are refused as usernames.
    for (const Case& k : {Case{"dave", "1"}, Case{"CAROL", "0"}, Case{"x", "0"}, Case{"no spaces", "0"}}) {
        c->send(pkt("username_check", {{"username", k.name}}));
        Pkt u = nextPkt(*c);
        EXPECT_EQ(u.type, "uname");
        // The reply repeats the name exactly as it was sent, not lowercased.
        EXPECT_EQ(u.get("username"), k.name);
        EXPECT_EQ(u.get("ok"), k.ok) << k.name;
        // A message comes back on every answer, including the ones with ok set to "1".
        EXPECT_FALSE(u.get("msg").empty());
    }
}

TEST_F(ServerAccounts, ResumeOnANewConnectionAndAfterARestart) {
    start();
    auto c = greeted();
    const std::string token = signUp(*c, "erin", "erin@example.org");
    ASSERT_FALSE(token.empty());

    // Opens a fresh connection and tries to resume with the given token. It returns "ok" on
    // success, otherwise the type of the packet that came back.
    auto resume = [&](const std::string& t) {
        TlsClient d;
        EXPECT_TRUE(d.connect(server.port)) << d.error;
        // "resume" follows "hello" without waiting for its answer.
        d.send(pkt("hello", {{"client", "Parlenza/2.0"}, {"ver", "9"}}));
        d.send(pkt("resume", {{"token", t}}));
        // hello_ok still arrives before the resume answer, so the two requests are answered in the
        // order they were sent.
        EXPECT_EQ(nextPkt(d).type, "hello_ok");
        Pkt p = nextPkt(d);
        if (p.type == "auth_ok") {
            EXPECT_EQ(p.get("name"), "erin");
            EXPECT_EQ(p.get("token"), "");  // the client keeps the one it has
            EXPECT_EQ(nextPkt(d).type, "ready");
            return std::string("ok");
        }
        EXPECT_EQ(p.type, "error");
        EXPECT_EQ(p.get("ctx"), "resume");
        EXPECT_FALSE(p.get("msg").empty());
        return p.type;
    };
    EXPECT_EQ(resume(token), "ok");
    // The sequence of 64 zeros has the right shape but matches no session. "not a token" and the
    // empty string are malformed. All three must end in an error under ctx "resume".
    EXPECT_EQ(resume(std::string(64, '0')), "error");
    EXPECT_EQ(resume("not a token"), "error");
    EXPECT_EQ(resume(""), "error");

    ASSERT_EQ(server.stop(SIGTERM), 0);
    // The same token still resumes after a SIGTERM and a fresh start, so the session outlives the
    // server process.
    start();
    EXPECT_EQ(resume(token), "ok");
}

TEST_F(ServerAccounts, LogoutEndsThisSessionAndLogoutAllEndsEveryOther) {
    start();
    auto a = greeted();
    // Each of the three connections holds its own session for frank.
    const std::string ta = signUp(*a, "frank", "frank@example.org");
    auto b = greeted();
    const std::string tb = signInOk(*b, "frank", "frank");
    auto c = greeted();
    const std::string tc = signInOk(*c, "frank", "frank");

    // Opens a new greeted connection and resumes with the token. After a success it reads the
    // ready that follows auth_ok, so no packet is left unread.
    auto resumes = [&](const std::string& token) {
        auto d = greeted();
        d->send(pkt("resume", {{"token", token}}));
        Pkt p = nextPkt(*d);
        if (p.type == "auth_ok") nextPkt(*d);
        return p.type == "auth_ok";
    };

    // A plain logout ends only this connection's session, so ta stops resuming while tb keeps
    // working.
    a->send(Pkt("logout"));
    EXPECT_FALSE(resumes(ta));
    EXPECT_TRUE(resumes(tb));
    // Signed out, the connection may no longer act for the account.
    EXPECT_EQ(errorFor(*a, Pkt("totp_begin")), "Sign in first.");

    // With "all" set, every other connection of the account is pushed a logged_out.
    b->send(pkt("logout", {{"all", "1"}}));
    EXPECT_EQ(nextPkt(*c).type, "logged_out");
    // The one that asked gets no answer: the next packet it sees is the pong.
    b->send(Pkt("ping"));
    EXPECT_EQ(nextPkt(*b).type, "pong");
    // After the sweep neither b's token nor c's token resumes any longer.
    EXPECT_FALSE(resumes(tb));
    EXPECT_FALSE(resumes(tc));
    // The logged_out push also signs out c's connection itself, so an account request there fails.
    EXPECT_EQ(errorFor(*c, pkt("change_password", {{"password", kPassword}, {"new", "Other-Pass-77"}})),
              "Sign in first.");
    // A new sign-in on the same connection still works and gives a token that resumes.
    EXPECT_TRUE(resumes(signInOk(*c, "frank", "frank")));
}

TEST_F(ServerAccounts, StartFailuresExitWithAMessage) {
    start();
    const int taken = server.port;
    std::string out;
    // Accounts are up before the port turns out to be taken: still a clean exit.
    EXPECT_EQ(runServerBinary({"--data", tmp / "other", "--bind", "127.0.0.1", "--port", std::to_string(taken),
                               "--ws-port", "0"}, out), 1);
    EXPECT_NE(out.find("cannot listen"), std::string::npos) << out;
    // The first server is stopped before its database is edited by hand.
    ASSERT_EQ(server.stop(SIGTERM), 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data() + "/parlenza.db").c_str(), &db), SQLITE_OK);
    // This stamps a schema version the server does not know into the database it created. On the
    // next start the server must refuse with status 1 and a message.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    out.clear();
    EXPECT_EQ(runServerBinary({"--data", data(), "--bind", "127.0.0.1", "--port", "0", "--ws-port", "0"}, out), 1);
    EXPECT_NE(out.find("the database is from a newer server"), std::string::npos) << out;
}
