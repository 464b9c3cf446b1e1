// A full 1320 x 840 signed-in frame under Wine with a channel of 400 messages of the shared
// sample texts (groups, continuations, replies, mentions, notices, invites), scrolled a little
// further every frame with the pointer over the rows. Prints the median and 95th percentile of
// the frame's paint and of the message list alone, and how many layouts the scrolling frames
// built (the layouts are cached per width, so it must be 0). Then it loads 10 servers of 20
// channels with 50 messages each (10,000 messages), opens and paints every channel, and prints
// the working set before and after. Usage:
// chat_frame_bench.exe FONTS_FOLDER [FRAMES]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame_stats.h"
#include "bench/heap_figures.h"
#include "bench/message_samples.h"
#include "chat/chat_body.h"
#include "chat/msg_list.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "chat/rich_text_win.h"
#include "chat/utf16.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/sprite_cache_win.h"
#include "ui/stamp_cache_win.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/units.h"

namespace {

constexpr int kWidth = 1320, kHeight = 840, kMessages = 400;
constexpr int64_t kGuild = 1, kChannel = 100;

void buildChannel() {
    setUpBenchDirectory();  // users 2..999 for the mentions
    ClientState& s = clientState;
    s.me.uid = 1;
    s.me.name = s.me.display = "bench";
    for (int64_t u = 1; u <= 40; ++u) s.users[u].status = u % 3 ? "online" : "offline";
    Guild& g = s.guilds[kGuild];
    g.name = "Bench server";
    g.owner = 2;
    Role& everyone = s.roles[10];
    everyone.guild = kGuild;
    everyone.isDefault = true;
    everyone.perms = 0x400 | 0x1000 | 0x100;
    Role& mods = s.roles[11];
    mods.guild = kGuild;
    mods.name = "Moderators";
    mods.pos = 3;
    mods.color = 0xE67E22;
    mods.icon = 4;
    for (int64_t u = 1; u <= 40; ++u) s.members[kGuild][u].roles = u % 4 ? std::vector<int64_t>{} : std::vector<int64_t>{11};
    Channel& c = s.channels[kChannel];
    c.guild = kGuild;
    c.name = "general";
    c.perms = 0x7FFFFFFF;
    s.currentGuild = kGuild;
    s.currentChannel = kChannel;

    TypicalMessageMaker texts;
    MsgStore& store = msgStore(kChannel);
    store.loaded = true;
    store.more = false;
    int64_t ts = 1700000000000;
    std::vector<Msg> pages;  // the pages the client would have merged
    pages.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        Msg m;
        m.id = 1000 + i;
        m.author = 2 + (i / 3) % 12;  // runs of three: a group and two continuations
        ts += (i % 7 == 0) ? 600000 : 45000;
        m.ts = ts;
        m.kind = i % 97 == 50 ? 1 : i % 89 == 60 ? 2 : 0;
        m.content = texts.next();
        if (m.kind != 0)
            m.content = "member" + std::to_string(i) + (m.kind == 1 ? " joined the server." : " left the server.");
        if (i % 23 == 5) {
            m.reply = 1000 + i - 2;
            m.replyAuthor = 2 + ((i - 2) / 3) % 12;
            m.replyPreview = u"an earlier message, shown as a one-line preview";
        }
        if (i % 31 == 7) m.mentionsMe = true;
        if (i % 53 == 9) m.edited = true;
        pages.push_back(std::move(m));
    }
    mergeHistory(store, std::move(pages));
}

// 10 more servers of 20 text channels, each with a full history page of 50 messages.
constexpr int kServers = 10, kChannelsEach = 20, kPerChannel = 50;
constexpr int64_t kFirstLoadedChannel = 5000;

void loadLargeState() {
    TypicalMessageMaker texts;
    texts.next();
    int64_t id = 100000, ts = 1700000000000;
    for (int g = 0; g < kServers; ++g) {
        const int64_t gid = 2 + g;
        clientState.guilds[gid].name = "Server " + std::to_string(g + 1);
        Role& everyone = clientState.roles[100 + gid];
        everyone.guild = gid;
        everyone.isDefault = true;
        everyone.perms = 0x400 | 0x1000 | 0x100;
        for (int64_t u = 1; u <= 40; ++u) clientState.members[gid][u];
        for (int c = 0; c < kChannelsEach; ++c) {
            const int64_t cid = kFirstLoadedChannel + g * kChannelsEach + c;
            Channel& ch = clientState.channels[cid];
            ch.guild = gid;
            ch.name = "channel-" + std::to_string(c + 1);
            ch.perms = 0x7FFFFFFF;
            MsgStore& store = msgStore(cid);
            store.loaded = true;
            store.more = true;
            std::vector<Msg> page;  // arrives as a history page, sized as the client sizes it
            page.reserve(kPerChannel);
            for (int i = 0; i < kPerChannel; ++i) {
                Msg m;
                m.id = ++id;
                m.author = 2 + (i / 3) % 12;
                m.ts = (ts += 45000);
                m.content = texts.next();
                page.push_back(std::move(m));
            }
            mergeHistory(store, std::move(page));
        }
    }
}

double workingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return double(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

Stats chatTimes, listTimes;
Rect gList;

// The message list alone, where the chat body puts it in the frame above.
void listLayer(const Rect& client) {
    fillRect(client, bgContent);
    const auto t = std::chrono::steady_clock::now();
    paintMessages(gList, kChannel);
    listTimes.values.push_back(msSince(t));
}

void signedInLayers(const Rect& client) {
    beginEditFrame();
    const int railRight = client.left + px(72), sidebarRight = railRight + px(240);
    fillRect(client, bgRail);
    paintRail({client.left, client.top, railRight, client.bottom});
    paintSidebar({railRight, client.top, sidebarRight, client.bottom});
    const Rect content{sidebarRight, client.top, client.right, client.bottom};
    fillRect(content, bgContent);
    const auto t = std::chrono::steady_clock::now();
    paintChat(content);
    chatTimes.values.push_back(msSince(t));
}

UiContext gUi;
BackBuffer gBuffer;

LRESULT CALLBACK benchWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        paintWindow(hwnd, gUi, gBuffer, signedInLayers);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: chat_frame_bench FONTS_FOLDER [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::max(10, _wtoi(argv[2])) : 200;
    const double atStart = workingSetMb();
    const std::string atStartHeap = heapLine();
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
    wc.lpfnWndProc = benchWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PzChatFrameBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Parlenza", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    mainWindow = window;
    createEditSlots(window);
    ensureField(SlotComposer);  // made by the window's first signed-in frame, read by every frame
    ShowWindow(window, SW_SHOWNOACTIVATE);

    const double withWindow = workingSetMb();
    const std::string withWindowHeap = heapLine();
    buildChannel();
    const double withChannel = workingSetMb();
    const std::string withChannelHeap = heapLine();
    authStep = AuthStep::SignedIn;
    UiContext& ui = gUi;
    mainSurface = &ui;
    BackBuffer& buffer = gBuffer;
    const auto warmStart = std::chrono::steady_clock::now();
    renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);  // lays every message out once
    const double warm = msSince(warmStart);
    const double afterFirstFrame = workingSetMb();
    const std::string afterFirstFrameHeap = heapLine();
    const uint64_t builtWarm = layoutsBuilt;
    chatTimes.values.clear();

    Stats paint, whole;
    const double cpuBefore = threadCpuMs();
    float maxOffset = 1;
    for (const ScrollViewport& v : scrollViewports)
        if (v.slot == ScrollMessages) {
            maxOffset = std::max(1.0f, v.maximum);
            gList = v.rect;
        }
    const float step = 37;  // a brisk wheel scroll: 2,200 px a second at 60 frames a second
    HDC dc = GetDC(window);
    for (int i = 0; i < frames; ++i) {
        // Scroll towards older messages, 37 px a frame (wrapping at the top); the
        // pointer walks down the rows so the hover toolbar moves with it.
        ScrollSlot& slot = scrollSlots[ScrollMessages];
        slot.scrollTarget = slot.scrollPos = std::fmod(float(i) * step, maxOffset);
        pointerMove(ui, 312 + 400, 60 + (i * 53) % (kHeight - 200));
        const auto start = std::chrono::steady_clock::now();
        renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);
        paint.values.push_back(msSince(start));
        BitBlt(dc, 0, 0, kWidth, kHeight, buffer.dc, 0, 0, SRCCOPY);
        GdiFlush();
        whole.values.push_back(msSince(start));
    }
    const double cpuPerFrame = (threadCpuMs() - cpuBefore) / frames;
    ReleaseDC(window, dc);
    const uint64_t builtScrolling = layoutsBuilt - builtWarm;
    // The list alone, in the same place.
    for (int i = 0; i < frames; ++i) {
        ScrollSlot& slot = scrollSlots[ScrollMessages];
        slot.scrollTarget = slot.scrollPos = std::fmod(float(i) * step, maxOffset);
        pointerMove(ui, 312 + 400, 60 + (i * 53) % (kHeight - 200));
        renderFrame(ui, buffer, kWidth, kHeight, listLayer);
    }
    // Heights of every row from the cached layouts, as each frame computes them.
    Stats measure;
    GdiMeasurer measurer;
    for (int i = 0; i < 50; ++i) {
        const auto t = std::chrono::steady_clock::now();
        measureList(msgStore(kChannel), gList, measurer, true);
        measure.values.push_back(msSince(t));
    }
    std::printf("chat frame %dx%d, a channel of %d messages (%.0f px to scroll), %d frames scrolling %.0f px each\n",
                kWidth, kHeight, kMessages, double(maxOffset), frames, double(step));
    std::printf("  first frame (lays out all %llu messages)  %.2f ms\n", (unsigned long long)builtWarm, warm);
    std::printf("  paint  median %.2f ms  p95 %.2f ms\n", paint.at(0.5), paint.at(0.95));
    std::printf("  frame  median %.2f ms  p95 %.2f ms (with the copy to the window)\n", whole.at(0.5), whole.at(0.95));
    std::printf("  frame  CPU time of the painting thread, mean %.2f ms (what the load of other programs does not inflate)\n",
                cpuPerFrame);
    std::printf("  of the paint: chat area (header, list, composer) median %.2f ms  p95 %.2f ms\n", chatTimes.at(0.5),
                chatTimes.at(0.95));
    std::printf("  the message list alone: median %.2f ms  p95 %.2f ms\n", listTimes.at(0.5), listTimes.at(0.95));
    std::printf("  of which the row heights of all %d messages: median %.3f ms\n", kMessages, measure.at(0.5));
    std::printf("  layouts built while scrolling: %llu\n", (unsigned long long)builtScrolling);

    // The working set with a large account: every channel opened once (its visible rows laid
    // out and drawn). The benchmark decodes no pictures, so none of it is theirs.
    const double before = workingSetMb();
    const std::string beforeHeap = heapLine();
    loadLargeState();
    const double loaded = workingSetMb();
    const std::string loadedHeap = heapLine();
    for (int i = 0; i < kServers * kChannelsEach; ++i) {
        clientState.currentGuild = 2 + i / kChannelsEach;
        clientState.currentChannel = kFirstLoadedChannel + i;
        scrollSlots[ScrollMessages] = {};
        renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);
    }
    const double opened = workingSetMb();
    const std::string openedHeap = heapLine();
    // Then a frame as the window paints it, and a moment of stillness: the client lets the
    // back buffer of a still window go.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    for (const ULONGLONG end = GetTickCount64() + kBufferIdleMs + 300; GetTickCount64() < end;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    const double still = workingSetMb();
    const std::string stillHeap = heapLine();
    // The first frame after that stillness makes its back buffer and kept drawings again.
    const auto coldStart = std::chrono::steady_clock::now();
    renderFrame(ui, buffer, kWidth, kHeight, signedInLayers);
    const double coldMs = msSince(coldStart);
    std::printf("working set by stage (no decoded pictures; the heaps keep what they once held):\n");
    const struct {
        const char* stage;
        double mb;
        const std::string& heap;
    } stages[] = {
        {"at start", atStart, atStartHeap},
        {"fonts and the window", withWindow, withWindowHeap},
        {"the channel and 1,000 users", withChannel, withChannelHeap},
        {"after the first frame", afterFirstFrame, afterFirstFrameHeap},
        {"after the scrolling frames (caches filled)", before, beforeHeap},
        {"10 more servers, 200 channels, 10,000 messages", loaded, loadedHeap},
        {"every channel opened and drawn once", opened, openedHeap},
        {"then still for a moment", still, stillHeap},
    };
    for (const auto& s : stages) std::printf("  %-48s %5.1f MB  (%s)\n", s.stage, s.mb, s.heap.c_str());
    std::printf("the first frame after the stillness (a new back buffer, the kept drawings made again): %.2f ms\n",
                coldMs);
    // PZ_BENCH_HOLD=N: waits N seconds first, so the process's memory map can be read.
    if (const char* hold = std::getenv("PZ_BENCH_HOLD")) {
        std::printf("holding\n");
        std::fflush(stdout);
        Sleep(DWORD(std::atoi(hold)) * 1000);
    }
    freeBackBuffer(buffer);
    mainSurface = nullptr;
    DestroyWindow(window);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
