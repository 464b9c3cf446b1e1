/* Linked only into a profiling build (PZ_RECORD_CALLS, compiled with -finstrument-functions):
   every function reports its entry here, and the address of each function called is kept once,
   in the order of the first calls. The list goes to the file named by PZ_CALL_LOG, one
   hexadecimal address a line after the line with the executable's load address.
   tools/gen-link-order turns it into the link order of the functions. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>

#define QUIET __attribute__((no_instrument_function))
#define SLOTS (1u << 18)

static void* seen[SLOTS];
static void* order[SLOTS];
static LONG orderCount;
static volatile LONG busy;

QUIET void __cyg_profile_func_enter(void* fn, void* site) {
    (void)site;
    uint32_t slot = (uint32_t)(((uintptr_t)fn * 0x9E3779B97F4A7C15ull) >> 46) & (SLOTS - 1);
    while (InterlockedExchange(&busy, 1)) YieldProcessor();
    for (uint32_t probes = 0; probes < SLOTS; ++probes, slot = (slot + 1) & (SLOTS - 1)) {
        if (seen[slot] == fn) break;
        if (!seen[slot]) {
            seen[slot] = fn;
            order[orderCount++] = fn;
            break;
        }
    }
    InterlockedExchange(&busy, 0);
}

QUIET void __cyg_profile_func_exit(void* fn, void* site) {
    (void)fn;
    (void)site;
}

// Written once, 3.5 s after the start: by then the start-up benchmark that drives this build
// has seen the first frame and the settled sign-in screen and hidden the window, and has not yet
// closed it (at about 4.3 s). Not at exit: a thread that stops while it records would leave the
// list locked.
QUIET static DWORD WINAPI writeCallLog(void* unused) {
    (void)unused;
    Sleep(3500);
    wchar_t path[MAX_PATH];
    if (!GetEnvironmentVariableW(L"PZ_CALL_LOG", path, MAX_PATH)) return 0;
    while (InterlockedExchange(&busy, 1)) YieldProcessor();
    const LONG count = orderCount;  // entries below it no longer change
    InterlockedExchange(&busy, 0);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char line[32];
    DWORD written;
    int n = snprintf(line, sizeof line, "%llx\n", (unsigned long long)(uintptr_t)GetModuleHandleW(NULL));
    WriteFile(file, line, (DWORD)n, &written, NULL);
    for (LONG i = 0; i < count; ++i) {
        n = snprintf(line, sizeof line, "%llx\n", (unsigned long long)(uintptr_t)order[i]);
        WriteFile(file, line, (DWORD)n, &written, NULL);
    }
    CloseHandle(file);
    return 0;
}

QUIET __attribute__((constructor)) static void startCallLog(void) {
    HANDLE thread = CreateThread(NULL, 0, writeCallLog, NULL, 0, NULL);
    if (thread) CloseHandle(thread);
}
