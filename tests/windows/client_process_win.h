// The real Parlenza.exe (PZ_CLIENT_EXE, defined by the test's target) started by a Windows test,
// pointed at a port, and ended when the test is done.
#pragma once

#include <windows.h>

#include <string>

struct Client {
    PROCESS_INFORMATION pi{};

    explicit Client(int port) {
        std::wstring cmd = L"\"" PZ_CLIENT_EXE L"\" --server 127.0.0.1:" + std::to_wstring(port);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
    }
    ~Client() {
        if (!pi.hProcess) return;
        if (running()) TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    bool running() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    // Exit code once ended within the time, else STILL_ACTIVE.
    DWORD exitCode(DWORD waitMs) const {
        WaitForSingleObject(pi.hProcess, waitMs);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    // Its visible main window, waiting up to `ms` for it.
    HWND window(DWORD ms = 20000) const {
        const ULONGLONG end = GetTickCount64() + ms;
        do {
            for (HWND w = FindWindowW(L"ParlenzaWindow", nullptr); w; w = FindWindowExW(nullptr, w, L"ParlenzaWindow", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == pi.dwProcessId && IsWindowVisible(w)) return w;
            }
            Sleep(50);
        } while (GetTickCount64() < end && running());
        return nullptr;
    }
    // Asks the window to close; true once the process ended within 10 s.
    bool quit(HWND w) const {
        PostMessageW(w, WM_CLOSE, 0, 0);
        return WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
    }
};
