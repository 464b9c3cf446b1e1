// The start-up trace's window side: the clock from the process's creation, the working set,
// and the file "startup-trace.txt" in the data folder. Only with PZ_TRACE_STARTUP=1; otherwise
// nothing is measured and no file is made.
#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "app/shell_win.h"
#include "base/data_dir.h"
#include "base/files.h"
#include "base/startup_trace.h"

namespace {

uint64_t ticksOf(const FILETIME& f) { return uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime; }

uint64_t msSinceCreation() {
    static const uint64_t created = [] {
        FILETIME c{}, e, k, u;
        GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
        return ticksOf(c);
    }();
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t t = ticksOf(now);
    return t > created ? (t - created) / 10000 : 0;
}

void noteWorkingSet(const char* when) {
    PROCESS_MEMORY_COUNTERS mem{};
    mem.cb = sizeof mem;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &mem, sizeof mem)) return;
    char line[96];
    std::snprintf(line, sizeof line, "working set %.1f MB %s", double(mem.WorkingSetSize) / 1048576.0, when);
    traceStep(line);
}

bool writeTraceOnce() { return writeFileAtomic(dataDir() / "startup-trace.txt", traceText()); }

// Replacing the file fails while another program holds it open without delete sharing (a
// reader, a virus scanner), so a failed write is tried again every 100 ms for 3 s. One retry
// timer at a time; each write writes the whole trace so far.
UINT_PTR retryTimer = 0;
int retriesLeft = 0;

void CALLBACK retryWrite(HWND, UINT, UINT_PTR id, DWORD) {
    if (writeTraceOnce() || --retriesLeft <= 0) {
        KillTimer(nullptr, id);
        retryTimer = 0;
    }
}

void writeTrace() {
    if (writeTraceOnce()) return;
    retriesLeft = 30;
    if (!retryTimer) retryTimer = SetTimer(nullptr, 0, 100, retryWrite);
}

void CALLBACK settled(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    noteWorkingSet("2 s after the first frame");
    writeTrace();
}

}  // namespace

void startTraceIfAsked() {
    wchar_t value[4] = {};
    if (GetEnvironmentVariableW(L"PZ_TRACE_STARTUP", value, 4) == 1 && value[0] == L'1') traceEnable(msSinceCreation);
}

void traceFirstFrame() {
    static bool done = false;
    if (done || !traceEnabled()) return;
    done = true;
    traceStep("first paint");
    noteWorkingSet("at the first frame");
    writeTrace();
    SetTimer(nullptr, 0, 2000, settled);
}
