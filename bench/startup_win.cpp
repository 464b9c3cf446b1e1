// Start-up of the real client: from process creation to its first painted frame, and the
// memory it holds once idle. Starts Parlenza.exe a few times and prints the figures.
// Usage: startup_bench PARLENZA_EXE [client arguments...]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Run {
    double firstFrameMs = 0;   // measured by the client from its own creation
    double launchToFrameMs = 0;  // measured here, from CreateProcess
    double workingSetMb = 0, privateMb = 0;
};

struct Found {
    DWORD pid;
    HWND hwnd;
};

BOOL CALLBACK findWindowOf(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (pid == f->pid && std::wstring(cls) == L"ParlenzaWindow") {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

bool runOnce(const std::wstring& commandLine, Run& out) {
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    std::wstring cmd = commandLine;
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start the client (%lu)\n", GetLastError());
        return false;
    }
    Found f{pi.dwProcessId, nullptr};
    uintptr_t prop = 0;
    for (int i = 0; i < 6000 && !prop; ++i) {  // up to 30 s
        if (!f.hwnd) EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd) prop = reinterpret_cast<uintptr_t>(GetPropW(f.hwnd, L"ParlenzaFirstFrameMs"));
        if (!prop) Sleep(5);
    }
    QueryPerformanceCounter(&now);
    bool ok = prop != 0;
    if (ok) {
        out.firstFrameMs = double(prop - 1);
        out.launchToFrameMs = double(now.QuadPart - start.QuadPart) * 1000.0 / double(freq.QuadPart);
        Sleep(2000);  // settled and idle
        PROCESS_MEMORY_COUNTERS_EX mem{};
        mem.cb = sizeof mem;
        if (K32GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof mem)) {
            out.workingSetMb = double(mem.WorkingSetSize) / 1048576.0;
            out.privateMb = double(mem.PrivateUsage) / 1048576.0;
        }
        PostMessageW(f.hwnd, WM_CLOSE, 0, 0);  // the sign-in screen quits on close
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench PARLENZA_EXE [arguments...]\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) commandLine += L" " + std::wstring(argv[i]);
    constexpr int kRuns = 5;
    std::vector<double> first, launch, ws, priv;
    for (int i = 0; i < kRuns; ++i) {
        Run r;
        if (!runOnce(commandLine, r)) return 1;
        first.push_back(r.firstFrameMs);
        launch.push_back(r.launchToFrameMs);
        ws.push_back(r.workingSetMb);
        priv.push_back(r.privateMb);
        std::printf("run %d: first frame %.0f ms after creation (%.0f ms after launch), working set %.1f MB\n", i + 1,
                    r.firstFrameMs, r.launchToFrameMs, r.workingSetMb);
    }
    std::printf("median of %d: first frame %.0f ms after process creation, %.0f ms after launch; "
                "working set %.1f MB (2 s after the first frame)",
                kRuns, median(first), median(launch), median(ws));
    // Some systems (Wine among them) do not report private bytes.
    if (median(priv) > 0) std::printf(", private bytes %.1f MB", median(priv));
    std::printf("\n");
    return 0;
}
