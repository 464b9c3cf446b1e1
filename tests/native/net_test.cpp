// The connection manager against the real server and scripted endpoints: routes, trust on
// first use, status lines, back-off, keep-alive and broken streams.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <openssl/ssl.h>
#include <thread>

#include "base/files.h"
#include "net/net.h"
#include "net/net_internal.h"
#include "net/post.h"
#include "tests/support/fake_tls_server.h"
#include "tests/support/net_test_timing.h"
#include "tests/support/server_process.h"
#include "server/transport/identity.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One message posted by the client, with the state it was in when the hook ran and when.
struct Posted {
    unsigned msg;
    NetState state;
    Clock::time_point at;
};

// Every post from the client is recorded under `m` and wakes `cv`, so waitFor re-checks its
// predicate on each post. APPDATA points at a temporary directory so the files the client keeps
// land there.
struct NetTest : ::testing::Test {
    TempDir tmp;
    std::mutex m;
    std::condition_variable cv;
    std::vector<Posted> posts;

    void SetUp() override {
        ::setenv("APPDATA", tmp.path.c_str(), 1);
        Net::setTimingForTests(quickTestTiming());
        netPostHook = [this](unsigned msg) {
            std::lock_guard lk(m);
            // Net::state() is read inside the hook, so each record holds the state at the moment
            // of posting.
            posts.push_back({msg, Net::state(), Clock::now()});
            cv.notify_all();
        };
    }
    void TearDown() override {
        Net::stop();
        netPostHook = nullptr;
        ::unsetenv("APPDATA");
    }

    Net::Timing timing() const { return Net::timing(); }
    void setTiming(const Net::Timing& t) { Net::setTimingForTests(t); }
    // All of the client's files live in one subdirectory of APPDATA.
    std::string file(const char* name) { return tmp / ("Parlenza/" + std::string(name)); }
    std::string read(const char* name) {
        std::string s;
        // The result is ignored, so callers compare whatever readFile left in the string that
        // starts out empty.
        readFile(file(name), s);
        return s;
    }
    void write(const char* name, const std::string& text) {
        std::filesystem::create_directories(tmp / "Parlenza");
        ASSERT_TRUE(writeFileAtomic(file(name), text));
    }
    // Replaces the whole pin file with a single line.
    void pin(const std::string& host, int port, const std::string& fp) {
        write("known_server.txt", host + ":" + std::to_string(port) + " " + fp + "\n");
    }
    int count(unsigned msg) {
        std::lock_guard lk(m);
        int n = 0;
        for (auto& p : posts) n += p.msg == msg;
        return n;
    }
    // Connecting posts mark the start of each attempt.
    std::vector<Clock::time_point> attempts() {
        std::lock_guard lk(m);
        std::vector<Clock::time_point> v;
        for (auto& p : posts)
            if (p.msg == WM_NET_STATE && p.state == Connecting) v.push_back(p.at);
        return v;
    }
    template <class F>
    bool waitFor(F pred, std::chrono::milliseconds limit = 10s) {
        // The predicate runs with `m` released because it may call count() or attempts(), which
        // take `m` themselves; it is checked at the start, after each post, and once more at the
        // time limit.
        std::unique_lock lk(m);
        return cv.wait_for(lk, limit, [&] {
            lk.unlock();
            bool ok = pred();
            lk.lock();
            return ok;
        });
    }
    bool waitState(NetState s, std::chrono::milliseconds limit = 10s) {
        return waitFor([&] { return Net::state() == s; }, limit);
    }
    bool waitStatus(const std::string& s, std::chrono::milliseconds limit = 10s) {
        return waitFor([&] { return Net::status() == s; }, limit);
    }
    // takeIncoming drains the queue, so packets of other types taken in the same call are lost;
    // the first match is kept.
    std::optional<Pkt> nextPacket(const std::string& type) {
        std::optional<Pkt> found;
        waitFor([&] {
            for (auto& p : Net::takeIncoming())
                if (!found && p.type == type) found = std::move(p);
            return found.has_value();
        });
        return found;
    }
};

// Adds a real server, with its data in its own temporary directory, started after the base SetUp.
struct NetServerTest : NetTest {
    TempDir serverDir;
    ServerProcess server;
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_TRUE(server.start(serverDir / "data")) << server.log();
    }
};

// First contact posts WM_NET_TRUST once and stays Connecting with the server's fingerprint
// pending; accepting writes the pin and completes the connection.
TEST_F(NetServerTest, FirstUseAsksTrustsPinsAndTalks) {
    Net::setServer("127.0.0.1", server.port);
    Net::start();
    ASSERT_TRUE(waitFor([&] { return count(WM_NET_TRUST) == 1; }));
    EXPECT_EQ(Net::state(), Connecting);
    EXPECT_EQ(Net::pendingFingerprint(), server.fingerprint);
    Net::send(Pkt("ping"));  // not connected yet: dropped, not queued
    EXPECT_EQ(Net::queuedBytes(), 0);

    Net::answerTrust(true);
    ASSERT_TRUE(waitState(Connected));
    EXPECT_EQ(Net::connectionCount(), 1);
    EXPECT_EQ(Net::status(), "");
    EXPECT_EQ(read("known_server.txt"), "127.0.0.1:" + std::to_string(server.port) + " " + server.fingerprint + "\n");
    EXPECT_EQ(read("route.txt"), std::to_string(server.port));  // the web route and 443 did not answer

    Pkt hello("hello");
    hello.set("client", "Parlenza/2.0").set("ver", int32_t(9));
    Net::send(hello);
    auto ok = nextPacket("hello_ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->get("mail"), "1");

    // Pinned now: a new run connects without asking.
    Net::stop();
    // The pin file survives the restart, so the second start connects without a second trust
    // question.
    Net::start();
    ASSERT_TRUE(waitState(Connected));
    EXPECT_EQ(count(WM_NET_TRUST), 1);
}

// Refusing trust sets hold: for 500 ms, many back-off periods at quick timing, no attempt starts
// on its own and nothing is pinned; retryNow clears hold and asks again.
TEST_F(NetServerTest, DistrustHoldsUntilTryAgain) {
    Net::setServer("127.0.0.1", server.port);
    Net::start();
    ASSERT_TRUE(waitFor([&] { return count(WM_NET_TRUST) == 1; }));
    Net::answerTrust(false);
    ASSERT_TRUE(waitStatus("You didn't trust the server, so Parlenza didn't connect."));
    EXPECT_TRUE(Net::hold());
    std::this_thread::sleep_for(500ms);  // several back-off periods: no attempt on its own
    EXPECT_EQ(attempts().size(), 1u);
    EXPECT_EQ(read("known_server.txt"), "");

    Net::retryNow();
    ASSERT_TRUE(waitFor([&] { return count(WM_NET_TRUST) == 2; }));
    EXPECT_FALSE(Net::hold());
    Net::answerTrust(true);
    EXPECT_TRUE(waitState(Connected));
}

// A pinned fingerprint of the same length but different value gives the warning and hold at once,
// without a trust question or a counted connection.
TEST_F(NetServerTest, ChangedCertificateWarnsAndDoesNotRetry) {
    const std::string other(server.fingerprint.size(), 'A');
    pin("127.0.0.1", server.port, other);
    Net::setServer("127.0.0.1", server.port);
    Net::start();
    ASSERT_TRUE(waitStatus("SECURITY WARNING: the server's identity changed. This can mean someone is "
                           "intercepting the connection. Not connecting."));
    EXPECT_TRUE(Net::hold());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(attempts().size(), 1u);
    EXPECT_EQ(count(WM_NET_TRUST), 0);
    EXPECT_EQ(Net::connectionCount(), 0);
}

TEST_F(NetServerTest, SameCertificateAtAnotherAddressIsPinnedSilently) {
    pin("127.0.0.1", server.port, server.fingerprint);
    Net::setServer("localhost", server.port);  // may resolve to ::1 first, which refuses
    Net::start();
    ASSERT_TRUE(waitState(Connected));
    EXPECT_EQ(count(WM_NET_TRUST), 0);
    const std::string p = std::to_string(server.port);
    EXPECT_EQ(read("known_server.txt"),
              "127.0.0.1:" + p + " " + server.fingerprint + "\nlocalhost:" + p + " " + server.fingerprint + "\n");
}

TEST_F(NetServerTest, KeepAliveHoldsAnIdleConnection) {
    server.stop();
    // The server restarts with a 1 s idle time-out; the pin is written after the restart because
    // the port may change. Keep-alives every 300 ms must keep it busy for 3.5 s.
    ASSERT_TRUE(server.start(serverDir / "data", {"--idle-timeout", "1"}));
    pin("127.0.0.1", server.port, server.fingerprint);
    auto t = timing();
    t.keepAliveMs = 300;
    t.silenceMs = 2000;
    setTiming(t);
    Net::setServer("127.0.0.1", server.port);
    Net::start();
    ASSERT_TRUE(waitState(Connected));
    std::this_thread::sleep_for(3500ms);  // the server drops connections silent for 1 s
    EXPECT_EQ(Net::state(), Connected);
    EXPECT_EQ(Net::connectionCount(), 1);
    EXPECT_EQ(server.log().find("idle time-out"), std::string::npos) << server.log();
}

// The remembered port and the configured port are both closed, so only the fallback port answers.
// route.txt is rewritten to that port, the CRLF in the old file is accepted, and the pin file
// stays byte for byte since the configured address already has a line.
TEST_F(NetServerTest, RememberedRouteComesFirstAndIsRewrittenAfterSuccessElsewhere) {
    write("route.txt", std::to_string(closedPort()) + "\r\n");
    auto t = timing();
    t.fallbackPort = server.port;  // success over the last direct candidate
    setTiming(t);
    // The pin is keyed by the configured address; another server's line stays as it is.
    const int configured = closedPort();
    const std::string pins = "other.example:1 " + std::string(95, 'B') + "\n127.0.0.1:" +
                             std::to_string(configured) + " " + server.fingerprint + "\n";
    write("known_server.txt", pins);
    Net::setServer("127.0.0.1", configured);
    Net::start();
    ASSERT_TRUE(waitState(Connected));
    EXPECT_EQ(read("route.txt"), std::to_string(server.port));
    EXPECT_EQ(read("known_server.txt"), pins);
    EXPECT_EQ(count(WM_NET_TRUST), 0);
}

// Failures are reported in the order tried: with nothing remembered, web, the configured port,
// then the fallback. With a remembered port the order becomes remembered, configured, fallback,
// and web last.
TEST_F(NetTest, StatusLineListsEachFailureInCandidateOrder) {
    FakeTlsServer web, closer;
    ASSERT_TRUE(web.start(FakeTlsServer::Mode::Tls, [](SSL* ssl) { answerHttp(ssl, "HTTP/1.1 403 Forbidden\r\n\r\n"); }));
    ASSERT_TRUE(closer.start(FakeTlsServer::Mode::CloseAtAccept));
    auto t = timing();
    t.webPort = web.port;
    setTiming(t);
    // The quick timing's fallback port, which the expected text reports as giving no answer.
    const int silent = t.fallbackPort;

    Net::setServer("127.0.0.1", closer.port);
    Net::start();
    const std::string expected = "Secure connection failed (web: web answered 403, " + std::to_string(closer.port) +
                                 ": closed by the other side, " + std::to_string(silent) + ": no answer). Retrying...";
    // Waits for the first non-empty status, which is the summary of the first full round.
    ASSERT_TRUE(waitFor([&] { return !Net::status().empty(); }));
    EXPECT_EQ(Net::status(), expected);
    Net::stop();

    // A remembered port goes first; the web route then comes last.
    write("route.txt", std::to_string(closer.port));
    Net::setServer("127.0.0.1", silent);
    t.fallbackPort = closedPort();
    setTiming(t);
    Net::start();
    EXPECT_TRUE(waitStatus("Secure connection failed (" + std::to_string(closer.port) + ": closed by the other side, " +
                           std::to_string(silent) + ": no answer, " + std::to_string(t.fallbackPort) +
                           ": no answer, web: web answered 403). Retrying..."))
        << Net::status();
}

// A closed port keeps retrying; an unresolvable host reports without "Retrying...".
TEST_F(NetTest, UnreachableAndUnresolvableServers) {
    Net::setServer("127.0.0.1", closedPort());
    Net::start();
    EXPECT_TRUE(waitStatus("Can't reach the Parlenza server. Retrying..."));
    Net::stop();
    Net::setServer("no-such-host.invalid", 47555);
    Net::start();
    EXPECT_TRUE(waitStatus("Can't resolve the server address."));
}

// At quick timing the waits run 50, 100, 200, 400 and stay at 400; each gap may exceed its wait by
// up to 400 ms spent on the attempt itself.
TEST_F(NetTest, BackOffDoublesToItsCapAndTryAgainResetsIt) {
    Net::setServer("127.0.0.1", closedPort());
    Net::start();
    ASSERT_TRUE(waitFor([&] { return attempts().size() >= 6; }));
    auto a = attempts();
    const int expected[] = {50, 100, 200, 400, 400};
    for (size_t i = 0; i < 5; ++i) {
        auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(a[i + 1] - a[i]).count();
        EXPECT_GE(gap, expected[i]) << "wait " << i;
        EXPECT_LT(gap, expected[i] + 400) << "wait " << i;
    }
    // Raise the cap so a long wait is under way, then press "Try again" in the middle of it.
    Net::stop();
    auto t = timing();
    t.backoffStartMs = 800;
    t.backoffMaxMs = 20000;
    setTiming(t);
    {
        std::lock_guard lk(m);
        // Cleared so attempts() indexes from the restarted run.
        posts.clear();
    }
    Net::start();
    // With an 800 ms start, the first wait is 800 ms and the one after the second attempt 1600 ms.
    ASSERT_TRUE(waitFor([&] { return attempts().size() >= 2; }));  // now waiting 1600 ms
    std::this_thread::sleep_for(200ms);
    const auto pressed = Clock::now();
    Net::retryNow();
    ASSERT_TRUE(waitFor([&] { return attempts().size() >= 4; }));
    a = attempts();
    EXPECT_LT(a[2] - pressed, 300ms);  // at once
    EXPECT_GE(a[3] - a[2], 800ms);     // and the delay starts over
    EXPECT_LT(a[3] - a[2], 1400ms);
}

TEST_F(NetTest, AConnectionThatLivedLongStartsTheBackOffOver) {
    // Three connections that drop at once raise the delay to 800 ms; the fourth lives longer
    // than the reset threshold, so the wait after it is the first delay again.
    std::atomic<int> served{0};
    FakeTlsServer flaky;
    ASSERT_TRUE(flaky.start(FakeTlsServer::Mode::Tls, [&](SSL*) {
        // The first three handlers return at once, dropping their connections; from the fourth on
        // each lives 600 ms, past the 300 ms reset threshold.
        if (++served > 3) std::this_thread::sleep_for(600ms);
    }, TLS1_3_VERSION));
    pin("127.0.0.1", flaky.port, flaky.fingerprint);
    auto t = timing();
    t.backoffStartMs = 100;
    t.backoffMaxMs = 5000;
    t.liveResetMs = 300;
    setTiming(t);
    Net::setServer("127.0.0.1", flaky.port);
    Net::start();
    ASSERT_TRUE(waitFor([&] { return attempts().size() >= 5; }));
    Clock::time_point fourthEnded{};
    {
        std::lock_guard lk(m);
        int connecting = 0;
        // Finds the first Offline post after the fourth Connecting post, which is when the fourth
        // connection ended.
        for (auto& p : posts) {
            if (p.msg != WM_NET_STATE) continue;
            if (p.state == Connecting) ++connecting;
            if (connecting == 4 && p.state == Offline) {
                fourthEnded = p.at;
                break;
            }
        }
    }
    ASSERT_NE(fourthEnded, Clock::time_point{});
    // attempts()[4] is the fifth attempt, the one started after the long-lived connection.
    const auto wait = attempts()[4] - fourthEnded;
    EXPECT_GE(wait, 100ms);
    EXPECT_LT(wait, 600ms);  // 800 ms had the delay not started over
}

TEST_F(NetTest, ServerFrameWithLengthZeroEndsTheConnection) {
    FakeTlsServer bad;
    ASSERT_TRUE(bad.start(FakeTlsServer::Mode::Tls, [](SSL* ssl) {
        std::this_thread::sleep_for(200ms);
        // Four zero bytes are a length prefix of zero, a frame with no body.
        SSL_write(ssl, "\0\0\0\0", 4);
        char c;
        SSL_read(ssl, &c, 1);  // until the client goes
    }, TLS1_3_VERSION));
    pin("127.0.0.1", bad.port, bad.fingerprint);
    Net::setServer("127.0.0.1", bad.port);
    Net::start();
    ASSERT_TRUE(waitFor([&] { return Net::connectionCount() == 1; }));
    ASSERT_TRUE(waitStatus("Connection lost. Reconnecting..."));
    EXPECT_TRUE(Net::takeIncoming().empty());
}

// The peer reads keep-alive pings and never answers, so after 600 ms without incoming bytes the
// client drops the connection and reconnects, seen as a second connection.
TEST_F(NetTest, SilenceEndsTheConnection) {
    FakeTlsServer mute;
    ASSERT_TRUE(mute.start(FakeTlsServer::Mode::Tls, [](SSL* ssl) {
        char buf[256];
        while (SSL_read(ssl, buf, sizeof buf) > 0) {
        }  // reads pings, never answers
    }, TLS1_3_VERSION));
    pin("127.0.0.1", mute.port, mute.fingerprint);
    auto t = timing();
    t.keepAliveMs = 100;
    t.silenceMs = 600;
    setTiming(t);
    Net::setServer("127.0.0.1", mute.port);
    Net::start();
    ASSERT_TRUE(waitState(Connected));
    const auto since = Clock::now();
    ASSERT_TRUE(waitStatus("Connection lost. Reconnecting..."));
    EXPECT_GE(Clock::now() - since, 500ms);
    EXPECT_TRUE(waitFor([&] { return Net::connectionCount() == 2; }));
}

// The refusal text quotes the status code from the response's first line, "nothing" when no status
// line is recognised, and as much of a cut-off code as arrived; a closed web port gives "no
// answer".
TEST_F(NetTest, WebRouteRefusalTexts) {
    struct Case { std::string answer; std::string error; };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", "web answered 200"},
        {"HTTP/1.1 403 Forbidden\r\n\r\n", "web answered 403"},
        {"garbage\r\n\r\n", "web answered nothing"},
        {"HTTP/1.1 40", "web answered 40"},  // cut short: as many characters as exist
        {"", "web answered nothing"},
    };
    for (const auto& c : cases) {
        FakeTlsServer web;
        ASSERT_TRUE(web.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) { answerHttp(ssl, c.answer); }));
        auto t = timing();
        t.webPort = web.port;
        setTiming(t);
        Net::setServer("127.0.0.1", 1);
        std::string error;
        EXPECT_EQ(Net::wsBridge(error), kBadSock);
        EXPECT_EQ(error, c.error) << c.answer;
    }
    auto t = timing();
    t.webPort = closedPort();
    setTiming(t);
    std::string error;
    EXPECT_EQ(Net::wsBridge(error), kBadSock);
    EXPECT_EQ(error, "no answer");
}

// Calls NetTest::SetUp directly so the server starts only once, with a WebSocket port of its own
// choosing reported in wsPort.
struct NetWebTest : NetServerTest {
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_TRUE(server.start(serverDir / "data", {"--ws-port", "any"})) << server.log();
        ASSERT_GT(server.wsPort, 0);
    }
};

// With no route.txt the web route is tried first and wins although the configured port is closed;
// the pin is keyed by the configured address.
TEST_F(NetWebTest, WebRouteFirstWhenNothingIsRemembered) {
    const int configured = closedPort();
    pin("127.0.0.1", configured, server.fingerprint);
    auto t = timing();
    t.webPort = server.wsPort;
    setTiming(t);
    Net::setServer("127.0.0.1", configured);
    Net::start();
    ASSERT_TRUE(waitState(Connected)) << Net::status();
    EXPECT_EQ(read("route.txt"), "ws");
    Pkt hello("hello");
    hello.set("client", "Parlenza/2.0");
    Net::send(hello);
    EXPECT_TRUE(nextPacket("hello_ok"));
    // Stopping ends the relay too (the sanitizers see no thread outliving the test).
    Net::stop();
    EXPECT_EQ(Net::state(), Offline);
}

// One port carrying both the raw packet stream and the web route, as 443 does.
TEST_F(NetWebTest, BothRoutesOverOneSharedPort) {
    server.stop();
    ASSERT_TRUE(server.start(serverDir / "data", {"--ws-port", "same"})) << server.log();
    const int configured = closedPort();
    pin("127.0.0.1", configured, server.fingerprint);
    auto t = timing();
    // Web and fallback candidates both point at the shared port while the configured one is
    // closed, so the first run wins over the web route and the second, with the port remembered,
    // over the raw stream.
    t.webPort = t.fallbackPort = server.port;
    setTiming(t);
    Net::setServer("127.0.0.1", configured);
    Net::start();
    ASSERT_TRUE(waitState(Connected)) << Net::status();
    EXPECT_EQ(read("route.txt"), "ws");
    Net::stop();

    write("route.txt", std::to_string(server.port));  // now the raw stream first
    Net::start();
    ASSERT_TRUE(waitState(Connected)) << Net::status();
    EXPECT_EQ(read("route.txt"), std::to_string(server.port));
    Net::send(Pkt("ping"));
    EXPECT_TRUE(nextPacket("pong"));
}

// A WebSocket server written by others must accept our framing, and our relay must answer its
// pings and pass on its text frames and fragments.
TEST_F(NetTest, BridgeInteroperatesWithAnIndependentServer) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    const std::string modules = std::string(PZ_SOURCE_DIR) + "/build/npm/node_modules";
    ASSERT_TRUE(std::filesystem::exists(modules + "/ws")) << "run tools/npm-deps first";
    // Creates a key and certificate in the temporary directory, which the node server below is
    // given as its TLS identity.
    Identity id;
    std::string error;
    ASSERT_TRUE(loadOrCreateIdentity(tmp.path, id, error)) << error;
    const std::string cmd = "NODE_PATH='" + modules + "' node '" + PZ_SOURCE_DIR +
                            "/tests/native/ws_interop_server.js' '" + (tmp / "server.key") + "' '" +
                            (tmp / "server.crt") + "'";
    FILE* node = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(node);
    char line[256];
    // The node server's first line of output is "port " followed by its listening port.
    ASSERT_TRUE(std::fgets(line, sizeof line, node));
    ASSERT_EQ(std::string(line).rfind("port ", 0), 0u) << line;
    auto t = timing();
    t.webPort = std::atoi(line + 5);
    setTiming(t);
    Net::setServer("127.0.0.1", 1);

    SockT local = Net::wsBridge(error);
    ASSERT_NE(local, kBadSock) << error;
    timeval tv{10, 0};
    ::setsockopt(local, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Reads exactly n bytes unless the socket times out or closes, in which case the shorter
    // result fails the comparison.
    auto readN = [&](size_t n) {
        std::string got;
        char buf[65536];
        while (got.size() < n) {
            ssize_t r = ::recv(local, buf, std::min(sizeof buf, n - got.size()), 0);
            if (r <= 0) break;
            got.append(buf, size_t(r));
        }
        return got;
    };
    // "text-frame" plus "frag1" plus "frag2" makes exactly 20 bytes.
    EXPECT_EQ(readN(20), "text-framefrag1frag2");  // the ping was answered, not passed on

    // 70000 bytes, more than one 64 KiB read, with a position-dependent pattern so the echo can be
    // checked byte for byte.
    std::string payload(70000, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 31);
    ASSERT_EQ(::send(local, payload.data(), payload.size(), 0), ssize_t(payload.size()));
    EXPECT_EQ(readN(payload.size()), payload);
    sockClose(local);  // the relay sends a close frame

    // After the close the node server prints its report and exits; its exit status must be 0.
    std::string report;
    while (std::fgets(line, sizeof line, node)) report += line;
    EXPECT_EQ(::pclose(node), 0) << report;
    EXPECT_NE(report.find("upgrade Parlenza/2.0"), std::string::npos) << report;
    EXPECT_NE(report.find("pong hello-ping"), std::string::npos) << report;
    EXPECT_NE(report.find("binary"), std::string::npos) << report;
    EXPECT_EQ(report.find(" text"), std::string::npos) << report;
    EXPECT_NE(report.find("close 1005"), std::string::npos) << report;
}

// The relay passes on the small frame and then ends at the header of one above its size limit,
// without waiting for that frame's payload.
TEST_F(NetTest, RelayEndsOnAFrameAboveSixtyFourMebibytes) {
    FakeTlsServer web;
    ASSERT_TRUE(web.start(FakeTlsServer::Mode::Tls, [](SSL* ssl) {
        answerHttp(ssl, "HTTP/1.1 101 Switching Protocols\r\n\r\n");
        const unsigned char ok[] = {0x82, 0x02, 'o', 'k'};
        const unsigned char huge[] = {0x82, 0x7F, 0, 0, 0, 0, 0x04, 0, 0, 0x01};
        SSL_write(ssl, ok, sizeof ok);
        SSL_write(ssl, huge, sizeof huge);
        char c;
        SSL_read(ssl, &c, 1);  // until the relay goes
    }));
    auto t = timing();
    t.webPort = web.port;
    setTiming(t);
    Net::setServer("127.0.0.1", 1);
    std::string error;
    SockT local = Net::wsBridge(error);
    ASSERT_NE(local, kBadSock) << error;
    timeval tv{10, 0};
    ::setsockopt(local, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[16];
    // Only the two payload bytes come through; the frame header is not passed on.
    ASSERT_EQ(::recv(local, buf, sizeof buf, 0), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
    EXPECT_EQ(::recv(local, buf, sizeof buf, 0), 0);  // the relay ended and closed its end
    sockClose(local);
}

}  // namespace
