// How much of the process's heaps is in use and how much is free but still committed (the heap
// keeps freed blocks, so they stay in the working set): where a benchmark's memory goes.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

struct HeapFigures {
    double busyMb = 0, freeMb = 0;
};

inline HeapFigures heapFigures() {
    HeapFigures f;
    HANDLE heaps[64];
    const DWORD n = GetProcessHeaps(64, heaps);
    for (DWORD h = 0; h < n && h < 64; ++h) {
        PROCESS_HEAP_ENTRY e{};
        size_t busy = 0, freeBytes = 0;
        if (!HeapLock(heaps[h])) continue;
        while (HeapWalk(heaps[h], &e)) {
            if (e.wFlags & (PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE)) continue;
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += e.cbData;
            else freeBytes += e.cbData;
        }
        HeapUnlock(heaps[h]);
        f.busyMb += double(busy) / 1048576.0;
        f.freeMb += double(freeBytes) / 1048576.0;
    }
    return f;
}

// "12.3 MB in use, 9.6 MB free" of the heaps now.
inline std::string heapLine() {
    const HeapFigures f = heapFigures();
    char text[80];
    std::snprintf(text, sizeof text, "heaps %.1f MB in use, %.1f MB free", f.busyMb, f.freeMb);
    return text;
}
