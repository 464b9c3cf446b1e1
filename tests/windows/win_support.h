// Shared by the Windows tests: the server the fixture started, free ports, and a hidden
// window whose posted messages a test pumps.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "net/net.h"
#include "session/auth.h"
#include "dispatch/dispatch.h"
#include "state/client_state.h"

struct FixtureServer {
    std::string dir;  // the fixture folder (Z:...), holding server.out and data/
    int port = 0, webPort = 0;
    std::string fingerprint;

    bool read(const std::string& folder) {
        dir = folder;
        std::ifstream f(dir + "/server.out");
        std::string line;
        while (std::getline(f, line)) {
            auto portOf = [&] { return std::atoi(line.c_str() + line.rfind(':', line.find(" (")) + 1); };
            if (line.rfind("fingerprint ", 0) == 0) fingerprint = line.substr(12);
            else if (line.find("(packets") != std::string::npos) port = portOf();
            else if (line.find("(web route") != std::string::npos) webPort = portOf();
        }
        return port > 0 && !fingerprint.empty();
    }
};

inline FixtureServer gServer;

inline int closedPort() {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::closesocket(s);
    return ntohs(a.sin_port);
}

// Short back-off and polling for the connection, and nothing listening where it would try
// the web route and the fallback port, so tests reach the server they name quickly.
inline void useQuickNetTiming() {
    Net::Timing t;
    t.backoffStartMs = 100;
    t.idlePollMs = 100;
    t.webPort = closedPort();
    t.fallbackPort = closedPort();
    Net::setTimingForTests(t);
}

// What the main window does with the connection's messages: the greeting on state changes,
// incoming packets to the dispatcher.
inline void handleNetMessage(UINT msg) {
    if (msg == WM_NET_STATE) onNetState();
    if (msg == WM_NET_PACKETS)
        for (auto& p : Net::takeIncoming()) dispatchPacket(p);
}

// A message-only window; pumpUntil hands each posted message to `onMessage`.
struct MessageWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~MessageWindow() { DestroyWindow(hwnd); }

    bool pumpUntil(const std::function<bool()>& done, const std::function<void(UINT)>& onMessage, int timeoutMs = 15000) {
        const ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
        for (;;) {
            MSG m;
            while (PeekMessageW(&m, hwnd, 0, 0, PM_REMOVE)) onMessage(m.message);
            if (done()) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(end - now, 100)), QS_POSTMESSAGE);
        }
    }
};

// A fresh %APPDATA% for one test, removed afterwards.
struct TempAppData {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("pz-" + std::to_string(GetTickCount64()) +
                                                                           "-" + std::to_string(GetCurrentProcessId()));
    TempAppData() {
        std::filesystem::create_directories(path / "Parlenza");
        _wputenv_s(L"APPDATA", path.c_str());
    }
    ~TempAppData() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path file(const char* name) const { return path / "Parlenza" / name; }
};

// The client aimed at the fixture server, whose certificate this app data already trusts, with
// its messages going to `window` and the sign-in state and the model empty; the caller starts
// the connection. False when the trust file could not be written.
inline bool aimAtFixtureServer(const TempAppData& appData, HWND window) {
    if (!writeFileAtomic(appData.file("known_server.txt"),
                         "127.0.0.1:" + std::to_string(gServer.port) + " " + gServer.fingerprint + "\n")) {
        return false;
    }
    useQuickNetTiming();
    Net::setServer("127.0.0.1", gServer.port);
    Net::setWindow(window);
    resetAuthState();
    clientState = {};
    return true;
}

// The GDI+ encoder for PNG files, for tests that save what they drew.
inline bool pngEncoder(CLSID& out) {
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") return out = codecs[i].Clsid, true;
    return false;
}

// main() of a Windows test that talks to the fixture server: Winsock and GDI+ up, the fixture
// folder from the command line.
inline int runFixtureTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2 || !gServer.read(argv[1])) {
        std::fprintf(stderr, "usage: %s FIXTURE_DIR (the server fixture's folder)\n", argv[0]);
        return 2;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    const int rc = RUN_ALL_TESTS();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    WSACleanup();
    return rc;
}

// main() of a Windows test that draws with GDI+ and needs no server.
inline int runGdiplusTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const int rc = RUN_ALL_TESTS();
    Gdiplus::GdiplusShutdown(token);
    return rc;
}
