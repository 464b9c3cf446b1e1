#include "ui/paint_win.h"

#include <algorithm>
#include <vector>

#include "ui/animation.h"
#include "ui/scroll.h"
#include "ui/sprite_cache_win.h"
#include "ui/stamp_cache_win.h"
#include "ui/timers.h"

HWND mainWindow = nullptr;
PaintTarget* currentTarget = nullptr;

HBITMAP topDownDib(int w, int h, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = bitmap ? static_cast<uint32_t*>(p) : nullptr;
    return bitmap;
}

bool ensureBackBuffer(BackBuffer& b, int width, int height) {
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    if (b.dc && b.width == width && b.height == height) return false;
    freeBackBuffer(b);
    // A top-down 32-bit section: its pixels can be read and written directly (the stamp cache).
    HDC screen = GetDC(nullptr);
    b.dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    b.bitmap = topDownDib(width, height, &b.bits);
    b.oldBitmap = SelectObject(b.dc, b.bitmap);
    b.width = width;
    b.height = height;
    return true;
}

void freeBackBuffer(BackBuffer& b) {
    if (b.dc) {
        SelectObject(b.dc, b.oldBitmap);
        DeleteDC(b.dc);
    }
    if (b.bitmap) DeleteObject(b.bitmap);
    b = {};
}

TargetScope::TargetScope(BackBuffer& b) : graphics(b.dc), saved(currentTarget) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    target = {b.dc, &graphics, b.width, b.height, b.bits};
    currentTarget = &target;
}

TargetScope::~TargetScope() { currentTarget = saved; }

void releasePaintCaches() {
    clearSprites();
    clearStamps();
}

namespace {
int gFrameDepth = 0;  // frames being rendered (a popup renders inside the main window's frame)
HWND gFrameFocus = nullptr, gFrameForeground = nullptr;
}  // namespace

HWND focusedWindow() { return gFrameDepth > 0 ? gFrameFocus : GetFocus(); }
HWND foregroundWindow() { return gFrameDepth > 0 ? gFrameForeground : GetForegroundWindow(); }

void renderFrame(UiContext& ui, BackBuffer& b, int width, int height, LayerPainter layers) {
    if (gFrameDepth++ == 0) {
        gFrameFocus = GetFocus();
        gFrameForeground = GetForegroundWindow();
    }
    struct Depth {
        ~Depth() { --gFrameDepth; }
    } depth;
    ensureBackBuffer(b, width, height);
    TargetScope target(b);
    UiScope scope(ui);
    beginFrame(ui, GetTickCount());
    easeScrollSlots(frameDt);
    layers({0, 0, b.width, b.height});
    pruneAnimations();
    currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
}

namespace {

// Windows whose back buffer is released once they stay still: a still window needs no pixels
// of its own (the next frame paints everything again), and an idle program keeps 4 MB less
// (a new one costs a millisecond or two). Once every window is still, the kept drawings go
// too (up to 2 MB; the next frame makes them again for a few milliseconds). The sprites stay:
// making them again would take tens of milliseconds, a visible stall on the next move.
struct StillBuffer {
    HWND hwnd;
    BackBuffer* buffer;
    ULONGLONG lastFrame;
    bool armed;
};
std::vector<StillBuffer> gStill;

StillBuffer* stillEntry(HWND hwnd) {
    for (StillBuffer& s : gStill)
        if (s.hwnd == hwnd) return &s;
    return nullptr;
}

void CALLBACK bufferTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    StillBuffer* s = stillEntry(hwnd);
    if (!s) return;
    s->armed = false;
    const ULONGLONG since = GetTickCount64() - s->lastFrame;
    if (since >= kBufferIdleMs) {
        freeBackBuffer(*s->buffer);
        const ULONGLONG now = GetTickCount64();
        const auto still = [&](const StillBuffer& e) { return now - e.lastFrame >= kBufferIdleMs; };
        if (std::all_of(gStill.begin(), gStill.end(), still)) clearStamps();
        return;
    }
    s->armed = SetTimer(hwnd, TIMER_BUFFER, UINT(kBufferIdleMs - since), &bufferTimer) != 0;
}

// After each frame; one timer per still period, not one per frame.
void noteFrame(HWND hwnd, BackBuffer& b) {
    StillBuffer* s = stillEntry(hwnd);
    if (!s) {
        std::erase_if(gStill, [](const StillBuffer& e) { return !IsWindow(e.hwnd); });
        gStill.push_back({hwnd, &b, 0, false});
        s = &gStill.back();
    }
    s->buffer = &b;
    s->lastFrame = GetTickCount64();
    if (!s->armed) s->armed = SetTimer(hwnd, TIMER_BUFFER, kBufferIdleMs, &bufferTimer) != 0;
}

}  // namespace

void paintWindow(HWND hwnd, UiContext& ui, BackBuffer& b, LayerPainter layers) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    renderFrame(ui, b, client.right - client.left, client.bottom - client.top, layers);
    BitBlt(dc, 0, 0, b.width, b.height, b.dc, 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    // The timer ticks only while something moves, so a still window costs nothing.
    if (animating) SetTimer(hwnd, TIMER_FRAME, kFrameMs, nullptr);
    else KillTimer(hwnd, TIMER_FRAME);
    noteFrame(hwnd, b);
    updateHover(ui);
}

void invalidate() {
    if (mainWindow) InvalidateRect(mainWindow, nullptr, FALSE);
}

void requestFrame() {
    if (mainWindow) SetTimer(mainWindow, TIMER_FRAME, kFrameMs, nullptr);
}
