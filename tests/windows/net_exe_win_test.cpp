// The real Parlenza.exe under Wine against a TLS 1.3 peer that sends session tickets after
// the handshake: the sign-in screen's robot-check request comes soon after start, and quitting
// while the peer stalls mid-frame ends the process promptly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "base/files.h"
#include "tests/windows/tls_peer.h"
#include "tests/windows/win_support.h"

namespace {

// Polls every 50 ms until `ms` runs out for a visible window of class ParlenzaWindow owned by
// `pid`. It walks every window of that class, because the first one found may belong to another
// process. The do-while scans at least once even when `ms` is 0, and the function returns nullptr
// on time-out.
HWND mainWindow(DWORD pid, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    do {
        for (HWND w = FindWindowW(L"ParlenzaWindow", nullptr); w; w = FindWindowExW(nullptr, w, L"ParlenzaWindow", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) return w;
        }
        Sleep(50);
    } while (GetTickCount64() < end);
    return nullptr;
}

TEST(ClientAgainstATicketPeer, RobotCheckRequestComesSoonAndQuitDoesNotWaitForAStalledFrame) {
    TempAppData appData;
    std::atomic<int64_t> captchaAfterMs{-1};
    std::atomic<bool> stalled{false}, release{false};
    // Set just before CreateProcessW. The handler reads it only after the client has sent a
    // packet, which cannot happen before the process exists.
    Clock::time_point started;
    TlsPeer peer;
    // The handler answers "hello" with mail "0" and skips every other packet until "captcha_new".
    // It then records the delay and sends a partial frame. It keeps the connection open until
    // `release`, so the client is left waiting mid-frame.
    ASSERT_TRUE(peer.start(2, [&](SSL* ssl) {
        while (auto p = peerNext(ssl, 20000)) {
            if (p->type == "hello") sslWriteAll(ssl, encodePkt(Pkt("hello_ok").set("mail", "0")));
            if (p->type != "captcha_new") continue;
            captchaAfterMs = msSince(started);
            sslWriteAll(ssl, std::string("\0\0\0\x64\x01\x02", 6));  // 2 of 100 announced bytes
            stalled = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
    }));
    // Records the peer's address with the server's fingerprint, so the client finds the address
    // already known.
    ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"),
                                "127.0.0.1:" + std::to_string(peer.port) + " " + gServer.fingerprint + "\n"));

    std::wstring cmd = L"\"" PZ_CLIENT_EXE L"\" --server 127.0.0.1:" + std::to_wstring(peer.port);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    started = Clock::now();
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Gives the client up to 30 s to reach the robot-check request before the delay is judged.
    const ULONGLONG end = GetTickCount64() + 30000;
    while (!stalled && GetTickCount64() < end) Sleep(20);
    EXPECT_TRUE(stalled) << "no robot-check request";
    std::printf("robot-check request %lld ms after start\n", (long long)captchaAfterMs.load());
    // Start-up under Wine varies; without the fix the request waited for the 20 s socket time-out.
    EXPECT_LT(captchaAfterMs.load(), 10000);

    // The window is looked up only after the request has been seen, so closing happens while the
    // frame is stalled.
    HWND w = mainWindow(pi.dwProcessId, 10000);
    EXPECT_TRUE(w);
    // The time is taken before the close is posted, and `took` is measured whether or not the
    // process ended.
    const auto closing = Clock::now();
    if (w) PostMessageW(w, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
    const int64_t took = msSince(closing);
    // Released only after the wait, so the peer holds the stalled frame through the whole
    // shutdown; this also lets the handler thread return.
    release = true;
    std::printf("process ended %lld ms after the window was closed\n", (long long)took);
    EXPECT_TRUE(ended);
    EXPECT_LT(took, 5000);
    // A process that outlived the wait is killed, so no client stays behind after the test.
    if (!ended) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
