// Milliseconds from the process's creation to its first painted frame, published once as a
// window property ("ParlenzaFirstFrameMs", the value plus one) so that a start-up benchmark in
// another process can read it. Header-only: the benchmark's bare window uses it too and links
// nothing else of ours.
#pragma once

#include <windows.h>

#include <cstdint>

inline void noteFirstFrame(HWND hwnd) {
    static bool noted = false;
    if (noted) return;
    noted = true;
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& f) { return ULONGLONG(f.dwHighDateTime) << 32 | f.dwLowDateTime; };
    const ULONGLONG ms = (ticks(now) - ticks(created)) / 10000;
    SetPropW(hwnd, L"ParlenzaFirstFrameMs", reinterpret_cast<HANDLE>(uintptr_t(ms + 1)));
}
