// The tray trim's stack part: dead stack pages leave the working set, live ones keep their
// contents, and the thread goes on using its stack as before.
#include <windows.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "base/stack_trim.h"

namespace {

constexpr size_t kDeep = 256 * 1024;
volatile uintptr_t deepBuffer = 0;

// Fills a buffer far down the stack, remembers where it was and returns a checksum of it.
__attribute__((noinline)) unsigned fillDeep(unsigned seed) {
    volatile unsigned char buffer[kDeep];
    for (size_t i = 0; i < kDeep; ++i) buffer[i] = static_cast<unsigned char>(seed + i * 7);
    deepBuffer = reinterpret_cast<uintptr_t>(&buffer[0]);
    unsigned sum = 0;
    for (size_t i = 0; i < kDeep; i += 61) sum += buffer[i];
    return sum;
}

// How many of the pages [from, from + bytes) are in the working set.
int residentPages(uintptr_t from, size_t bytes) {
    constexpr size_t kPage = 4096;
    const size_t n = bytes / kPage;
    auto* info = new PSAPI_WORKING_SET_EX_INFORMATION[n];
    for (size_t i = 0; i < n; ++i) info[i].VirtualAddress = reinterpret_cast<void*>(from + i * kPage);
    int resident = -1;
    if (QueryWorkingSetEx(GetCurrentProcess(), info, DWORD(n * sizeof *info))) {
        resident = 0;
        for (size_t i = 0; i < n; ++i) resident += info[i].VirtualAttributes.Valid ? 1 : 0;
    }
    delete[] info;
    return resident;
}

}  // namespace

TEST(StackTrim, DeadPagesLeaveTheWorkingSetLivePagesKeepTheirContents) {
    std::thread([] {
        unsigned char live[4096];
        for (size_t i = 0; i < sizeof live; ++i) live[i] = static_cast<unsigned char>(i * 13);
        const unsigned first = fillDeep(5);
        const uintptr_t dead = deepBuffer;
        const size_t span = kDeep / 2;  // the lowest half lies well below the kept margin
        ASSERT_EQ(residentPages(dead, span), int(span / 4096));

        // As the tray does: the system's trim (which Wine ignores), then the stack's own.
        SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
        releaseUnusedStack();
        EXPECT_EQ(residentPages(dead, span), 0);

        for (size_t i = 0; i < sizeof live; ++i) ASSERT_EQ(live[i], static_cast<unsigned char>(i * 13)) << i;
        EXPECT_EQ(fillDeep(5), first);  // the stack grows back into the released pages
        EXPECT_EQ(deepBuffer, dead);
    }).join();
}
