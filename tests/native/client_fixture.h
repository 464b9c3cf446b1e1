// The client against the real server natively: the connection manager delivers packets and the
// test plays the user-interface thread (greeting on state changes, the dispatcher on packets).
#pragma once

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
#include "dispatch/dispatch.h"
#include "tests/support/account_steps.h"
#include "tests/support/fake_tls_server.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "base/files.h"
#include "tests/support/client_flows.h"
#include "base/slot_text.h"

using namespace std::chrono_literals;

// Each test gets its own app-data and server directories, its own server process, and a mailbox
// that reads the server's mail folder. posted, m and cv form the queue between netPostHook and
// pump: the hook adds message ids and pump takes them off one at a time.
struct ClientTest : ::testing::Test {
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
        // If the server fails to start, the assertion prints the server's log.
        ASSERT_TRUE(server.start(serverDir / "data", {"--captcha", "off"})) << server.log();
        mail.dir = serverDir / "data/mail";
        std::filesystem::create_directories(appData / "Parlenza");
        // The known-server file pairs this run's address and port with the server's fingerprint,
        // and it is written before Net::start.
        ASSERT_TRUE(writeFileAtomic(appData / "Parlenza/known_server.txt",
                                    "127.0.0.1:" + std::to_string(server.port) + " " + server.fingerprint + "\n"));
        // Short backoff and poll intervals keep reconnects quick. The web and fallback ports point
        // at closed ports, so those routes cannot connect.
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
        // Each message is pushed under the mutex, and waiters are notified so that a pump blocked
        // in wait_until wakes up.
        netPostHook = [this](unsigned msg) {
            std::lock_guard lk(m);
            posted.push_back(msg);
            cv.notify_all();
        };
        // The connection starts last, after both hooks are set, so no message can be posted before
        // there is a hook to take it.
        Net::start();
    }
    void TearDown() override {
        // Stopping comes first, so netPostHook is cleared only after the connection has stopped.
        Net::stop();
        netPostHook = nullptr;
        authHooks = {};
        ::unsetenv("APPDATA");
    }

    // Runs the user-interface side until `done` holds.
    template <class F>
    bool pump(F done, std::chrono::milliseconds limit = 15s) {
        // The deadline is fixed once, so 15 s bounds the whole wait and not each message. done is
        // checked before each message, so a condition that already holds returns true at once.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lk(m);
            // wait_until returns false only when the deadline passes with the queue still empty.
            if (!cv.wait_until(lk, end, [&] { return !posted.empty(); })) return false;
            unsigned msg = posted.front();
            posted.pop_front();
            // The lock is released before dispatching, so the hook can queue further messages
            // while packets are handled.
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

    // The harness of the shared client scenarios.
    std::string mailCode(const std::string& to) { return codeIn(mail.next(to)); }
    int serverPort() const { return server.port; }
    // oathtool is the independent reference; the in-process code must agree with it.
    std::string totpCode(const std::string& secret) {
        // The code from oathtool is what gets returned; computeTotp only has to agree with it.
        const std::string code = oathtoolCode(secret, std::time(nullptr));
        EXPECT_EQ(computeTotp(secret, std::time(nullptr)), code);
        return code;
    }
    void reconnect() {
        Net::stop();
        clearState();
        Net::start();
    }
    void registerAndVerify(const std::string& name) { signUpThroughForms(*this, name); }
};

