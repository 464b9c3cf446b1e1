#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/stack_trim.h"

namespace {
// Left alone under the caller's frame: room for the calls below, this one's included.
constexpr uintptr_t kMargin = 64 * 1024;
constexpr uintptr_t kPage = 4096;
}  // namespace

void releaseUnusedStack() {
    volatile char here = 0;
    const auto frame = reinterpret_cast<uintptr_t>(&here);
    if (frame < kMargin) return;
    const uintptr_t top = (frame - kMargin) & ~(kPage - 1);
    MEMORY_BASIC_INFORMATION stack;
    if (!VirtualQuery(reinterpret_cast<void*>(frame), &stack, sizeof stack)) return;
    // From the bottom of the stack's reservation up, only committed read-write pages: never the
    // guard page, never what is merely reserved.
    for (auto at = reinterpret_cast<uintptr_t>(stack.AllocationBase); at < top;) {
        MEMORY_BASIC_INFORMATION m;
        if (!VirtualQuery(reinterpret_cast<void*>(at), &m, sizeof m)) return;
        const uintptr_t end = std::min<uintptr_t>(top, reinterpret_cast<uintptr_t>(m.BaseAddress) + m.RegionSize);
        if (end <= at) return;
        if (m.State == MEM_COMMIT && m.Protect == PAGE_READWRITE)
            VirtualAlloc(reinterpret_cast<void*>(at), end - at, MEM_RESET, PAGE_READWRITE);
        at = end;
    }
}
