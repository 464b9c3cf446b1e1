// Start-up of the real client against the floor: a bare Win32 window built with the same
// toolchain (bare_window.exe). Both are started alternately a few times in the same run, so a
// noisy machine slows both alike; each publishes "ParlenzaFirstFrameMs" (milliseconds from its
// process's creation to its first painted frame) on its window. Prints the medians, the ratio
// of the first frames and the working sets above the floor: at the first frame, 2 s later
// (the settled sign-in screen) and 2 s after the window was hidden (as in the tray).
// Usage: startup_bench [--floor BARE_WINDOW_EXE] PARLENZA_EXE [client arguments...]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Run {
    double firstFrameMs = 0;     // measured by the program from its own creation
    double launchToFrameMs = 0;  // measured here, from CreateProcess
    double atFrameMb = 0, settledMb = 0, hiddenMb = 0;
};

struct Found {
    DWORD pid;
    HWND hwnd;
};

// The program's top-level window that carries the property (found by process, not class).
BOOL CALLBACK findWindowOf(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == f->pid && GetPropW(hwnd, L"ParlenzaFirstFrameMs")) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

double workingSetMb(HANDLE process) {
    PROCESS_MEMORY_COUNTERS mem{};
    mem.cb = sizeof mem;
    if (!K32GetProcessMemoryInfo(process, &mem, sizeof mem)) return 0;
    return double(mem.WorkingSetSize) / 1048576.0;
}

bool runOnce(const std::wstring& commandLine, Run& out) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = commandLine;
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start %ls (%lu)\n", commandLine.c_str(), GetLastError());
        return false;
    }
    Found f{pi.dwProcessId, nullptr};
    for (int i = 0; i < 6000 && !f.hwnd; ++i) {  // up to 30 s
        EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&f));
        if (!f.hwnd) Sleep(5);
    }
    QueryPerformanceCounter(&now);
    const bool ok = f.hwnd != nullptr;
    if (ok) {
        out.firstFrameMs = double(reinterpret_cast<uintptr_t>(GetPropW(f.hwnd, L"ParlenzaFirstFrameMs")) - 1);
        out.launchToFrameMs = double(now.QuadPart - start.QuadPart) * 1000.0 / double(freq.QuadPart);
        out.atFrameMb = workingSetMb(pi.hProcess);
        Sleep(2000);  // settled and idle
        out.settledMb = workingSetMb(pi.hProcess);
        // Hidden as the close button hides it to the notification area.
        ShowWindow(f.hwnd, SW_HIDE);
        Sleep(2000);
        out.hiddenMb = workingSetMb(pi.hProcess);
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

struct Series {
    std::vector<double> first, launch, atFrame, settled, hidden;
    void add(const Run& r) {
        first.push_back(r.firstFrameMs);
        launch.push_back(r.launchToFrameMs);
        atFrame.push_back(r.atFrameMb);
        settled.push_back(r.settledMb);
        hidden.push_back(r.hiddenMb);
    }
    void print(const char* name) const {
        std::printf("%-12s first frame %5.0f ms after creation (%5.0f ms after launch); working set %5.1f MB at the "
                    "first frame, %5.1f MB 2 s later, %5.1f MB hidden\n",
                    name, median(first), median(launch), median(atFrame), median(settled), median(hidden));
    }
};

std::wstring quoted(const wchar_t* path) { return L"\"" + std::wstring(path) + L"\""; }

double fileMb(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &a)) return 0;
    return double(ULONGLONG(a.nFileSizeHigh) << 32 | a.nFileSizeLow) / 1048576.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int next = 1;
    const wchar_t* floorExe = nullptr;
    if (argc > 2 && std::wstring(argv[1]) == L"--floor") {
        floorExe = argv[2];
        next = 3;
    }
    if (next >= argc) {
        std::fprintf(stderr, "usage: startup_bench [--floor BARE_WINDOW_EXE] PARLENZA_EXE [arguments...]\n");
        return 2;
    }
    const wchar_t* clientExe = argv[next];
    std::wstring clientLine = quoted(clientExe);
    for (int i = next + 1; i < argc; ++i) clientLine += L" " + std::wstring(argv[i]);
    constexpr int kRuns = 5;
    Series floorRuns, clientRuns;
    for (int i = 0; i < kRuns; ++i) {
        Run r;
        if (floorExe) {
            if (!runOnce(quoted(floorExe), r)) return 1;
            floorRuns.add(r);
            std::printf("run %d: floor    first frame %4.0f ms, working set %5.1f / %5.1f / %5.1f MB\n", i + 1,
                        r.firstFrameMs, r.atFrameMb, r.settledMb, r.hiddenMb);
        }
        if (!runOnce(clientLine, r)) return 1;
        clientRuns.add(r);
        std::printf("run %d: Parlenza first frame %4.0f ms, working set %5.1f / %5.1f / %5.1f MB\n", i + 1,
                    r.firstFrameMs, r.atFrameMb, r.settledMb, r.hiddenMb);
    }
    std::printf("medians of %d runs each:\n", kRuns);
    if (floorExe) floorRuns.print("bare window");
    clientRuns.print("Parlenza");
    if (floorExe) {
        const double floorFirst = std::max(median(floorRuns.first), 1.0);
        std::printf("first frame: %.2f x the bare window (target at most 1.5)\n", median(clientRuns.first) / floorFirst);
        std::printf("working set above the floor: %+.1f MB at the first frame, %+.1f MB at the sign-in screen 2 s "
                    "later (target at most +10), %+.1f MB hidden in the tray (target at most +5)\n",
                    median(clientRuns.atFrame) - median(floorRuns.atFrame),
                    median(clientRuns.settled) - median(floorRuns.settled),
                    median(clientRuns.hidden) - median(floorRuns.hidden));
    }
    std::printf("executable as run: %.2f MB\n", fileMb(clientExe));
    return 0;
}
