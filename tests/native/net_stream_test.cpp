// The connection's stream against scripted TLS peers on loopback: session tickets, frames that
// arrive in pieces or stall, key updates, stopping while a peer stalls, the frame buffer's
// memory, and the web relay carrying bulk data both ways at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <openssl/ssl.h>
#include <poll.h>
#include <thread>

#include "base/files.h"
#include "net/frame.h"
#include "net/net.h"
#include "net/net_internal.h"
#include "net/post.h"
#include "net/ws_frame.h"
#include "tests/support/fake_tls_server.h"
#include "tests/support/net_test_timing.h"
#include "tests/support/ssl_blocking.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Negative when b is before a; peerNext relies on that to see an expired deadline.
int64_t msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}


// Reads one client frame: a 4-byte big-endian length, then that many body bytes. A short read, end
// of stream or a zero length gives nullopt instead of a packet.
std::optional<Pkt> peerRead(SSL* ssl) {
    unsigned char head[4];
    if (!sslReadExact(ssl, reinterpret_cast<char*>(head), 4)) return std::nullopt;
    std::string body(readBe32(head), '\0');
    if (body.empty() || !sslReadExact(ssl, body.data(), body.size())) return std::nullopt;
    return decodePkt(body);
}

// True when a read would find bytes within `ms`.
bool peerReadable(SSL* ssl, int ms) {
    // Records already decrypted into the SSL buffer do not show on the socket, so SSL_pending is
    // checked before poll; otherwise buffered data would be missed until more bytes arrived.
    if (SSL_pending(ssl) > 0) return true;
    pollfd p{SSL_get_fd(ssl), POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// The next packet the client sends within `ms`, skipping keep-alive pings.
std::optional<Pkt> peerNext(SSL* ssl, int ms) {
    // The deadline is fixed once, so skipped pings do not stretch the total wait beyond `ms`.
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int64_t left = msBetween(Clock::now(), until);
        if (left <= 0 || !peerReadable(ssl, int(left))) return std::nullopt;
        auto p = peerRead(ssl);
        // A failed read ends the search as well as a timeout; only a decoded "ping" loops.
        if (!p || p->type != "ping") return p;
    }
}

// A listening socket that never accepts: connects complete, nothing is ever answered.
struct MutePort {
    int fd = -1;
    int port = 0;
    // Port 0 lets the kernel pick a free loopback port, read back with getsockname. The listen
    // backlog lets TCP connects finish although accept is never called, so a TLS client stays
    // waiting for the server's reply.
    MutePort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~MutePort() { ::close(fd); }
};

// APPDATA points at a temporary directory so the pin and route files the client reads and writes
// live there; every test starts from the quick timing.
struct NetStreamTest : ::testing::Test {
    TempDir tmp;
    std::mutex m;
    std::vector<Pkt> received;  // everything the client handed on, in order

    void SetUp() override {
        ::setenv("APPDATA", tmp.path.c_str(), 1);
        Net::setTimingForTests(quickTestTiming());
        // A no-op hook: this fixture watches the client through state(), status() and takeIncoming
        // rather than posted messages.
        netPostHook = [](unsigned) {};
    }
    void TearDown() override {
        // Net::stop runs first, so the client has ended before the hook and APPDATA are cleared.
        Net::stop();
        netPostHook = nullptr;
        ::unsetenv("APPDATA");
    }
    // Changes are made to the current timing, so they stack on the quick timing installed in
    // SetUp.
    void setTiming(void (*change)(Net::Timing&)) {
        Net::Timing t = Net::timing();
        change(t);
        Net::setTimingForTests(t);
    }
    void connectTo(const FakeTlsServer& peer) {
        std::filesystem::create_directories(tmp / "Parlenza");
        ASSERT_TRUE(writeFileAtomic(tmp / "Parlenza/known_server.txt",
                                    "127.0.0.1:" + std::to_string(peer.port) + " " + peer.fingerprint + "\n"));
        Net::setServer("127.0.0.1", peer.port);
        Net::start();
    }
    template <class F>
    bool waitFor(F pred, std::chrono::milliseconds limit = 10s) {
        // Polls every 2 ms; a predicate that is already true returns at once whatever the limit.
        const auto until = Clock::now() + limit;
        while (!pred()) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // The first packet of `type` the client handed on, waiting up to `limit`.
    std::optional<Pkt> packet(const std::string& type, std::chrono::milliseconds limit = 10s) {
        std::optional<Pkt> found;
        waitFor([&] {
            for (auto& p : Net::takeIncoming()) received.push_back(std::move(p));
            for (auto& p : received)
                if (p.type == type) found = p;
            return found.has_value();
        }, limit);
        return found;
    }
};

// For 2 tickets and for none, twenty fresh connections each time; the peer measures from its
// handler's start, after the handshake, to reading "hello", and every delay must be under 1000 ms.
// TLS 1.3 sends session tickets after the handshake, which is why the version is fixed.
TEST_F(NetStreamTest, SessionTicketsNeverDelayTheFirstPacket) {
    for (int tickets : {2, 0}) {
        FakeTlsServer peer;
        peer.tickets = tickets;
        std::mutex lock;
        std::vector<int64_t> delays;  // handshake done to "hello" read, per connection
        ASSERT_TRUE(peer.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
            const auto t0 = Clock::now();
            auto p = peerNext(ssl, 3000);
            std::lock_guard lk(lock);
            // -1 records a connection where no "hello" arrived within 3 s or another packet came
            // first; the EXPECT_GE below reports it.
            delays.push_back(p && p->type == "hello" ? msBetween(t0, Clock::now()) : -1);
        }, TLS1_3_VERSION));
        // The same peer serves all twenty; connectTo rewrites the pin file each time.
        for (int i = 0; i < 20; ++i) {
            connectTo(peer);
            ASSERT_TRUE(waitFor([] { return Net::state() == Connected; })) << Net::status();
            Net::send(Pkt("hello").set("client", "Parlenza/2.0"));
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard lk(lock);
                return int(delays.size()) == i + 1;
            }));
            // Stopping after each round forces a new connection and handshake in the next one.
            Net::stop();
        }
        int64_t worst = 0;
        for (int64_t d : delays) {
            EXPECT_GE(d, 0) << "no hello, tickets " << tickets;
            EXPECT_LT(d, 1000) << "tickets " << tickets;
            worst = std::max(worst, d);
        }
        // Printed for whoever runs the test; no assertion depends on it.
        std::printf("tickets %d: slowest first packet %lld ms over %zu connects\n", tickets, (long long)worst,
                    delays.size());
    }
}

// A frame that stops half-way, one trickled a byte per millisecond for longer than the silence
// limit, and a key update: the client keeps sending, delivers each frame whole, and stays.
TEST_F(NetStreamTest, PartialFramesNeverHoldTheConnection) {
    // The trickled frame holds over 2500 bytes sent at least 1 ms apart, so it lasts well past the
    // 1500 ms silence limit; the connection survives only if bytes of an unfinished frame count as
    // activity.
    setTiming([](Net::Timing& t) {
        t.silenceMs = 1500;
        t.keepAliveMs = 300;
    });
    // The paused frame is split after its third byte, inside the 4-byte length prefix.
    const std::string paused = encodePkt(Pkt("paused").set("text", std::string(300, 'p')));
    std::string text;
    for (int i = 0; i < 2500; ++i) text.push_back(char('a' + i % 26));
    const std::string trickled = encodePkt(Pkt("trickled").set("text", text));
    std::atomic<bool> partialSent{false}, gotDuringPause{false}, gotAfterUpdate{false};
    FakeTlsServer peer;
    ASSERT_TRUE(peer.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        sslWriteAll(ssl, paused.substr(0, 3));
        partialSent = true;
        const auto pauseStart = Clock::now();
        // The client must get "during_pause" out while its reader holds an incomplete length
        // prefix.
        auto p = peerNext(ssl, 1000);
        gotDuringPause = p && p->type == "during_pause";
        // The rest of the frame is sent 1 s after the pause began, however early "during_pause"
        // arrived.
        std::this_thread::sleep_until(pauseStart + 1000ms);
        sslWriteAll(ssl, paused.substr(3));
        for (char c : trickled) {
            sslWriteAll(ssl, std::string_view(&c, 1));
            std::this_thread::sleep_for(1ms);
        }
        // With SSL_KEY_UPDATE_REQUESTED the client's TLS layer must also update its sending keys;
        // "after_update" arrives under the new keys and the "reply" read below shows the client
        // can still write afterwards.
        SSL_key_update(ssl, SSL_KEY_UPDATE_REQUESTED);
        sslWriteAll(ssl, encodePkt(Pkt("after_update")));
        p = peerNext(ssl, 3000);
        gotAfterUpdate = p && p->type == "reply";
        // Keeps the handler, and with it the connection, open until the client leaves or 5 s pass.
        peerNext(ssl, 5000);  // until the client goes
    }, TLS1_3_VERSION));
    connectTo(peer);
    ASSERT_TRUE(waitFor([&] { return partialSent.load(); }));
    ASSERT_TRUE(waitFor([] { return Net::state() == Connected; }));
    Net::send(Pkt("during_pause"));
    // The 2 s limit, against a 1 s pause, means the packet had to arrive while the frame was still
    // incomplete.
    ASSERT_TRUE(waitFor([&] { return gotDuringPause.load(); }, 2s)) << "a queued packet waited for the partial frame";

    auto first = packet("paused");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get("text"), std::string(300, 'p'));
    auto second = packet("trickled");
    ASSERT_TRUE(second) << Net::status();
    EXPECT_EQ(second->get("text"), text);
    ASSERT_TRUE(packet("after_update"));
    Net::send(Pkt("reply"));
    EXPECT_TRUE(waitFor([&] { return gotAfterUpdate.load(); }, 5s));
    // A count of 1 means no reconnect happened during the trickle.
    EXPECT_EQ(Net::connectionCount(), 1);  // the trickle outlasted the silence limit yet counted
    EXPECT_EQ(Net::state(), Connected);
}

// A large frame arriving slowly: packets sent meanwhile reach the peer while it is still
// sending, not after the frame.
TEST_F(NetStreamTest, ASlowLargeFrameDoesNotDelayOutgoingPackets) {
    // 2 << 20 is 2 MiB of data; sent in 16 KiB pieces 8 ms apart that is about 128 pieces and over
    // a second, while the 20 ticks below take about 400 ms.
    const std::string big = encodePkt(Pkt("big").set("data", std::string(2 << 20, 'b')));
    std::atomic<bool> trickling{false};
    std::atomic<int> ticksDuringFrame{0};
    int64_t worstGap = 0;
    FakeTlsServer peer;
    ASSERT_TRUE(peer.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        trickling = true;
        Clock::time_point last{};
        for (size_t off = 0; off < big.size(); off += 16384) {
            sslWriteAll(ssl, std::string_view(big).substr(off, 16384));
            std::this_thread::sleep_for(8ms);
            // Between pieces the peer drains whatever the client has sent; broken reads and
            // non-tick packets are skipped.
            while (peerReadable(ssl, 0)) {
                auto p = peerRead(ssl);
                if (!p || p->type != "tick") continue;
                const auto now = Clock::now();
                // The post-increment means the first tick only sets `last`, so gaps are measured
                // from the second tick on.
                if (ticksDuringFrame++ > 0) worstGap = std::max(worstGap, msBetween(last, now));
                last = now;
            }
        }
        peerNext(ssl, 5000);
    }, TLS1_3_VERSION));
    connectTo(peer);
    // Waiting for `trickling` makes sure every tick is sent after the large frame has started.
    ASSERT_TRUE(waitFor([&] { return trickling && Net::state() == Connected; }));
    for (int i = 0; i < 20; ++i) {
        Net::send(Pkt("tick").set("n", int32_t(i)));
        std::this_thread::sleep_for(20ms);
    }
    auto got = packet("big", 30s);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->get("data").size(), size_t(2 << 20));
    // Ticks are only counted inside the sending loop, so 20 means all of them were read before the
    // last piece was written.
    EXPECT_EQ(ticksDuringFrame.load(), 20);  // every packet arrived before the frame was complete
    std::printf("largest gap between packets during the frame: %lld ms\n", (long long)worstGap);
}

// Net::stop while the peer stalls mid-frame, mid-handshake and before its upgrade answer.
TEST_F(NetStreamTest, StopEndsEveryStalledStepQuickly) {
    // `stalled` tells the test a case has reached its stall; `release` lets the stalled handlers
    // return once the stop has been timed.
    std::atomic<bool> release{false}, stalled{false};
    auto stall = [&] {
        stalled = true;
        while (!release) std::this_thread::sleep_for(10ms);
    };
    struct Case {
        const char* name;
        std::function<void()> begin;
    };
    FakeTlsServer midFrame, midUpgrade;
    ASSERT_TRUE(midFrame.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        sslWriteAll(ssl, std::string("\0\0\0\x64\x01\x02", 6));  // 2 of 100 announced bytes
        stall();
    }, TLS1_3_VERSION));
    ASSERT_TRUE(midUpgrade.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        answerHttp(ssl, "");  // reads the request, answers nothing
        stall();
    }));
    MutePort mute;
    // With a 20 s socket timeout, a stop under 2000 ms cannot come from a timeout expiring; stop
    // itself must end the blocked step.
    setTiming([](Net::Timing& t) { t.socketTimeoutMs = 20000; });  // the product's own
    const Case cases[] = {
        {"mid-frame", [&] { connectTo(midFrame); }},
        {"mid-handshake", [&] {
             // Nothing accepts on the mute port, so TCP connects and the TLS handshake waits
             // forever; there is no handler to set `stalled`, so it is set after 300 ms instead.
             Net::setServer("127.0.0.1", mute.port);
             Net::start();
             std::this_thread::sleep_for(300ms);
             stalled = true;
         }},
        {"mid-upgrade", [&] {
             Net::Timing t = Net::timing();
             t.webPort = midUpgrade.port;
             Net::setTimingForTests(t);
             // The direct port is closed, and with no remembered route the web route is tried
             // first, so the client reaches midUpgrade and waits for its answer.
             Net::setServer("127.0.0.1", closedPort());
             Net::start();
         }},
    };
    for (const auto& c : cases) {
        stalled = release = false;
        // A case that connected may have written its port to route.txt, which would put that port
        // first in the next case.
        std::filesystem::remove(tmp / "Parlenza/route.txt");  // each case starts with no remembered route
        c.begin();
        ASSERT_TRUE(waitFor([&] { return stalled.load(); })) << c.name;
        // Gives the client time to settle into its blocked read or handshake before the stop is
        // timed.
        std::this_thread::sleep_for(100ms);
        const auto t0 = Clock::now();
        Net::stop();
        const int64_t took = msBetween(t0, Clock::now());
        release = true;
        std::printf("stop %s: %lld ms\n", c.name, (long long)took);
        EXPECT_LT(took, 2000) << c.name;
        EXPECT_EQ(Net::state(), Offline) << c.name;
    }
}

// On the first connection a 16 MiB length is announced but the buffer must stay under 64 KiB until
// bytes come, then grow to at least 1 MiB and stay under 3 MiB once 1 MiB arrives. The second
// connection's header exceeds the limit and must end the connection quickly with nothing
// delivered.
TEST_F(NetStreamTest, FrameBufferGrowsWithArrivingBytesAndRefusesOversizedLengths) {
    std::atomic<int> step{0};
    // `step` sequences the two threads: 1 header sent, 2 small buffer checked, 3 one MiB sent, 4
    // growth checked.
    auto waitStep = [&](int s) {
        while (step < s) std::this_thread::sleep_for(5ms);
    };
    FakeTlsServer peer;
    ASSERT_TRUE(peer.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        // peer.accepted counts connections, so the first one runs the staged sequence and every
        // later one sends the oversized header.
        if (peer.accepted == 1) {
            sslWriteAll(ssl, std::string("\x01\0\0\0\x01\x02", 6));  // 16 MiB announced, 2 bytes sent
            step = 1;
            waitStep(2);
            sslWriteAll(ssl, std::string(1 << 20, 'x'));
            step = 3;
            // After step 4 the handler returns, ending the first connection, and the client
            // reconnects to reach the second branch.
            waitStep(4);
        } else {
            sslWriteAll(ssl, std::string("\x01\0\0\x01", 4));  // one byte over the limit
            peerNext(ssl, 5000);
        }
    }, TLS1_3_VERSION));
    // A 60 s silence limit keeps the first connection open while the buffer is inspected, and
    // means the second connection's prompt end cannot be a silence time-out.
    setTiming([](Net::Timing& t) { t.silenceMs = 60000; });
    connectTo(peer);
    ASSERT_TRUE(waitFor([&] { return step == 1 && Net::state() == Connected; }));
    // Lets the client read the header and the two bytes before its buffer is measured.
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(Net::frameBufferCapacity(), 64 * 1024) << "reserved for the announced length";
    step = 2;
    ASSERT_TRUE(waitFor([&] { return Net::frameBufferCapacity() >= (1 << 20); }));
    EXPECT_LT(Net::frameBufferCapacity(), 3 << 20);
    step = 4;

    // The next connection announces 16 MiB + 1: it ends at once, long before the silence limit.
    ASSERT_TRUE(waitFor([&] { return Net::connectionCount() == 2; }));
    const auto t0 = Clock::now();
    // Either a third connection started or the state left Connected; both mean the second
    // connection ended.
    ASSERT_TRUE(waitFor([&] { return Net::connectionCount() == 3 || Net::state() != Connected; }, 5s));
    EXPECT_LT(msBetween(t0, Clock::now()), 5000);
    // Neither the unfinished frame nor the oversized one produced a packet.
    EXPECT_TRUE(Net::takeIncoming().empty());
}

// The web relay with 20 MB going each way at the same time through a local WebSocket peer.
TEST_F(NetStreamTest, WebRelayCarriesBulkBothWaysAtOnce) {
    // 20u << 20 is 20 MiB, the amount sent in each direction.
    constexpr size_t kTotal = 20u << 20;
    // i * 7 alone repeats every 256 bytes; adding i / 65536 shifts the pattern in each 64 KiB
    // block (i = 0 gives 0, i = 65536 gives 1), so a misplaced or repeated block shows as a
    // mismatch.
    auto pattern = [](size_t i) { return char((i * 7 + i / 65536) & 0xff); };
    std::atomic<size_t> peerGot{0};
    std::atomic<bool> peerIntact{true};
    FakeTlsServer web;
    ASSERT_TRUE(web.start(FakeTlsServer::Mode::Tls, [&](SSL* ssl) {
        answerHttp(ssl, "HTTP/1.1 101 Switching Protocols\r\n\r\n");
        std::string out, parse;
        size_t produced = 0, outDone = 0;
        char buf[65536];
        // The peer keeps going while it has bytes to send or expects more; each 64 KiB chunk
        // becomes one binary frame, built only after the previous one is fully written.
        while ((produced < kTotal || outDone < out.size()) || peerGot < kTotal) {
            if (outDone == out.size() && produced < kTotal) {
                std::string chunk(std::min<size_t>(65536, kTotal - produced), '\0');
                for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = pattern(produced + i);
                produced += chunk.size();
                out = wsEncodeFrame(WsBinary, chunk, nullptr);
                outDone = 0;
            }
            // POLLOUT is asked for only while frame bytes remain, otherwise poll would return at
            // once on a writable socket and the loop would spin.
            pollfd p{SSL_get_fd(ssl), short(POLLIN | (outDone < out.size() ? POLLOUT : 0)), 0};
            // Data already in the SSL buffer is read without polling; five quiet seconds end the
            // handler.
            if (SSL_pending(ssl) == 0 && ::poll(&p, 1, 5000) <= 0) return;
            if (outDone < out.size() && (p.revents & POLLOUT)) {
                // Writing at most 16 KiB per turn lets reads interleave with writes, so both
                // directions move at once.
                const int n = SSL_write(ssl, out.data() + outDone, int(std::min<size_t>(out.size() - outDone, 16384)));
                if (n <= 0) return;
                outDone += size_t(n);
            }
            if (SSL_pending(ssl) > 0 || (p.revents & POLLIN)) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) return;
                parse.append(buf, size_t(n));
                WsFrame f;
                size_t used = 0;
                // Every complete frame in `parse` is checked against the pattern at its running
                // offset and removed; an incomplete frame stays for the next read.
                while (wsParseFrame(parse, f, used) == WsParse::Frame) {
                    for (size_t i = 0; i < f.payload.size(); ++i)
                        if (f.payload[i] != pattern(peerGot + i)) peerIntact = false;
                    peerGot += f.payload.size();
                    parse.erase(0, used);
                }
            }
        }
    }));
    // The bridge reaches the peer at the configured host and the timing's webPort.
    Net::Timing t = Net::timing();
    t.webPort = web.port;
    Net::setTimingForTests(t);
    Net::setServer("127.0.0.1", 1);
    std::string error;
    // On success the returned local socket carries plain bytes that the relay frames to and from
    // the peer; on failure `error` says why.
    SockT local = Net::wsBridge(error);
    ASSERT_NE(local, kBadSock) << error;
    // Ten-second timeouts turn a stalled relay into a short count instead of a hang.
    timeval tv{10, 0};
    ::setsockopt(local, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(local, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const auto t0 = Clock::now();
    // Uploading from another thread while the main thread reads keeps both directions flowing, so
    // neither side blocks on full buffers.
    std::thread upload([&] {
        std::string chunk(65536, '\0');
        for (size_t sent = 0; sent < kTotal;) {
            const size_t n = std::min(chunk.size(), kTotal - sent);
            for (size_t i = 0; i < n; ++i) chunk[i] = pattern(sent + i);
            // A short or failed send ends the upload; the peer's byte count then shows the
            // shortfall.
            if (::send(local, chunk.data(), n, 0) != ssize_t(n)) return;
            sent += n;
        }
    });
    size_t got = 0;
    bool intact = true;
    char buf[65536];
    while (got < kTotal) {
        const ssize_t n = ::recv(local, buf, sizeof buf, 0);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) intact = intact && buf[i] == pattern(got + size_t(i));
        got += size_t(n);
    }
    upload.join();
    EXPECT_EQ(got, kTotal);
    EXPECT_TRUE(intact);
    // The peer may still be parsing the last frames when the download finishes.
    EXPECT_TRUE(waitFor([&] { return peerGot == kTotal; }));
    EXPECT_TRUE(peerIntact);
    std::printf("20 MB each way through the relay: %lld ms\n", (long long)msBetween(t0, Clock::now()));
    sockClose(local);
}

}  // namespace
