// The signed-in frame under Wine with a large community: 50 servers, 500 channels in
// categories, 1000 members of the current server (hoisted roles, mixed presence), the pointer
// moving over the rail, the channel list and the member list. Prints the median and 95th
// percentile of the back-buffer paint, the copy to the window and the whole frame, and the
// allocations per frame. Usage: nav_frame_bench.exe FONTS_FOLDER [FRAMES]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/frame_stats.h"
#include "base/settings.h"
#include "chat/member_groups.h"
#include "chat/nav_paint.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/sprite_cache_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Counts every call to the replacement operator new from any thread; the frame loop reads it
// before and after each frame to get allocations per frame.
std::atomic<long long> gAllocations{0};

}  // namespace

// Replaces the global operator new for the whole program so the client code's allocations are
// counted; a zero-byte request asks malloc for one byte so each call returns its own non-null
// pointer, and failure throws bad_alloc as the standard requires.
void* operator new(size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete hand memory back to free, pairing with the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Size of the window and the back buffer in pixels, also the bounds of the pointer sweep.
constexpr int kWidth = 1320, kHeight = 840;

// Fills the shared client state: 1000 users, then for each of 50 servers five roles and ten
// channels, then the memberships of server 1, which is made current.
void buildCommunity() {
    ClientState& s = clientState;
    s.me.uid = 1;
    s.me.name = "bench";
    // Picked by u % 6, so "online" comes up twice in every six users; every third user has a
    // display name and every seventh a custom status.
    const char* statuses[] = {"online", "idle", "dnd", "offline", "invisible", "online"};
    for (int64_t u = 1; u <= 1000; ++u) {
        User& user = s.users[u];
        user.name = "member" + std::to_string(u);
        user.display = u % 3 ? "" : "Member " + std::to_string(u);
        user.status = statuses[u % 6];
        if (u % 7 == 0) user.custom = "Out fishing";
    }
    // Channel ids start at 1000, so server 1 owns 1000–1009 and the current channel 1001 is its
    // first text channel, under the category 1000.
    int64_t nextChannel = 1000;
    for (int64_t g = 1; g <= 50; ++g) {
        Guild& guild = s.guilds[g];
        guild.name = "Server number " + std::to_string(g);
        guild.owner = g == 1 ? 1 : 2;
        for (int r = 0; r < 5; ++r) {
            // Role ids are g * 100 + r, so server 1 has roles 100–104; role 100 is the default
            // with colour 0, and roles 102–104 are hoisted.
            Role& role = s.roles[g * 100 + r];
            role.guild = g;
            role.name = "Role " + std::to_string(r);
            role.pos = r + 1;
            role.hoist = r >= 2;
            role.color = r ? 0x3D8BFF * r % 0xFFFFFF : 0;
            role.perms = 0xFFFF;
        }
        s.roles[g * 100].isDefault = true;
        for (int c = 0; c < 10; ++c) {
            const int64_t id = nextChannel++;
            Channel& ch = s.channels[id];
            ch.guild = g;
            // Of each ten, c = 0 and 5 are categories, 4 and 9 voice, the rest text; parent is id
            // - c % 5, e.g. c = 7 points two ids back to the c = 5 category.
            ch.name = c % 5 == 0 ? "Category " + std::to_string(c / 5) : "channel-" + std::to_string(c);
            ch.type = c % 5 == 0 ? ChannelCategory : (c % 5 == 4 ? ChannelVoice : ChannelText);
            ch.parent = c % 5 == 0 ? 0 : id - c % 5;
            ch.pos = c;
            ch.perms = 0x7FFFFFFF;
            ch.last = 100;
            // Channels with c = 0, 3, 6 and 9 get an ack of 50 below their last of 100 and count
            // as unread; channel 2 gets g % 4 mentions, none on every fourth server.
            ch.ack = c % 3 ? 100 : 50;
            if (ch.ack < ch.last) s.unreadChannels.insert(id);
            if (c == 2) s.mentionCounts[id] = int(g % 4);
        }
    }
    for (int64_t u = 1; u <= 1000; ++u) {
        Member& m = s.members[1][u];
        // Three users in four get one of the hoisted roles 102–104 (u = 5 gets 100 + 2 + 2 = 104);
        // users with u % 4 == 0 keep no role.
        if (u % 4) m.roles = {100 + 2 + u % 3};
    }
    s.currentGuild = 1;
    s.currentChannel = 1001;
}

// Appended to on every call of signedInLayers, so the warm-up frame is among their values too.
Stats railTimes, sidebarTimes, chatTimes;

// Times the rail, sidebar and chat regions separately; the background fills lie outside the timed
// spans.
void signedInLayers(const Rect& client) {
    beginEditFrame();
    const int railRight = client.left + px(72), sidebarRight = railRight + px(240);
    fillRect(client, bgRail);
    auto t = std::chrono::steady_clock::now();
    paintRail({client.left, client.top, railRight, client.bottom});
    railTimes.values.push_back(msSince(t));
    t = std::chrono::steady_clock::now();
    paintSidebar({railRight, client.top, sidebarRight, client.bottom});
    sidebarTimes.values.push_back(msSince(t));
    const Rect content{sidebarRight, client.top, client.right, client.bottom};
    fillRect(content, bgContent);
    t = std::chrono::steady_clock::now();
    paintChat(content);
    chatTimes.values.push_back(msSince(t));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nav_frame_bench FONTS_FOLDER [FRAMES] [direct]\n");
        return 2;
    }
    // Below 10 is raised to 10, and so is text _wtoi cannot read, since it gives 0; without the
    // argument 200 frames run.
    const int frames = argc > 2 ? std::max(10, _wtoi(argv[2])) : 200;
    // "direct": every shape drawn as it is asked for, without the sprite cache (to compare).
    const bool direct = argc > 3 && std::wstring(argv[3]) == L"direct";
    // Set before any painting so the warm-up and the timed frames use the same drawing path.
    setSpritesEnabled(!direct);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    loadFontFolder(argv[1]);
    chooseFaces();
    uiScale = 1;
    createFonts();
    applyTheme(0, 0, -1, -1);
    reduceMotion = true;

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PzNavFrameBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Parlenza", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    createEditSlots(window);
    ensureField(SlotComposer);  // made by the window's first signed-in frame, read by every frame
    ShowWindow(window, SW_SHOWNOACTIVATE);

    buildCommunity();
    authStep = AuthStep::SignedIn;
    UiContext ui;
    BackBuffer buffer;
    // Run outside the timed loop so first-use costs stay out of the paint, copy and frame figures.
    renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);  // warm: fonts, caches, buffer

    Stats paint, copy, whole, allocations;
    const double cpuBefore = threadCpuMs();
    HDC dc = GetDC(window);
    for (int i = 0; i < frames; ++i) {
        // The pointer sweeps the rail, the channel list and the member list in turn.
        const int band = i % 3;
        // The x for each band: 36 in the rail, 192 in the channel list, 1200 in the member list; y
        // steps by 37 modulo 720 between 60 and 779, e.g. frame 20 gives 60 + 740 % 720 = 80.
        const int x = band == 0 ? 36 : band == 1 ? 72 + 120 : kWidth - 120;
        const int y = 60 + (i * 37) % (kHeight - 120);
        const long long before = gAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        pointerMove(ui, x, y);
        renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);
        const double painted = msSince(start);
        const auto copyStart = std::chrono::steady_clock::now();
        BitBlt(dc, 0, 0, kWidth, kHeight, buffer.dc, 0, 0, SRCCOPY);
        // GdiFlush makes the batched BitBlt finish inside the copy timing instead of spilling into
        // the next frame.
        GdiFlush();
        copy.values.push_back(msSince(copyStart));
        paint.values.push_back(painted);
        whole.values.push_back(msSince(start));
        allocations.values.push_back(double(gAllocations.load() - before));
    }
    // Mean CPU time of this thread per frame over the whole loop.
    const double cpuPerFrame = (threadCpuMs() - cpuBefore) / frames;
    ReleaseDC(window, dc);
    Stats grouping;
    // memberGroups(1) is timed alone, outside any frame, to separate the grouping cost from the
    // painting.
    for (int i = 0; i < 50; ++i) {
        const auto t = std::chrono::steady_clock::now();
        const auto groups = memberGroups(1);
        grouping.values.push_back(msSince(t));
    }
    std::printf("signed-in frame %dx%d, 50 servers, 500 channels, 1000 members, %d frames%s\n", kWidth, kHeight, frames,
                direct ? ", shapes drawn directly" : "");
    std::printf("  paint  median %.2f ms  p95 %.2f ms\n", paint.at(0.5), paint.at(0.95));
    std::printf("  copy   median %.2f ms  p95 %.2f ms\n", copy.at(0.5), copy.at(0.95));
    std::printf("  frame  median %.2f ms  p95 %.2f ms\n", whole.at(0.5), whole.at(0.95));
    std::printf("  frame  CPU time of the painting thread, mean %.2f ms (what the load of other programs does not inflate)\n",
                cpuPerFrame);
    std::printf("  of the paint: rail median %.2f ms, sidebar %.2f ms, chat area with members %.2f ms\n",
                railTimes.at(0.5), sidebarTimes.at(0.5), chatTimes.at(0.5));
    std::printf("  grouping the 1000 members alone: median %.2f ms\n", grouping.at(0.5));
    std::printf("  allocations per frame  median %.0f  p95 %.0f\n", allocations.at(0.5), allocations.at(0.95));
    freeBackBuffer(buffer);
    DestroyWindow(window);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
