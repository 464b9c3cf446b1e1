// The Windows side of the painter: back buffers, the current drawing target, and the frame of
// a window with its frame timer.
#pragma once

#include <windows.h>
#include <cstdint>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/colour.h"
#include "ui/rect.h"
#include "ui/ui_context.h"

// The main window, 0 before it exists.
extern HWND mainWindow;

struct BackBuffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int width = 0, height = 0;
    uint32_t* bits = nullptr;  // top-down 32-bit pixels, `width` to a row; null when not reachable
};

// A top-down 32-bit DIB section of w x h; `bits` receives its pixels (null on failure).
HBITMAP topDownDib(int w, int h, uint32_t** bits);

// Keeps a buffer of the size (at least 1 x 1), re-created only when the size changes. True
// when it was (re-)created.
bool ensureBackBuffer(BackBuffer& b, int width, int height);
void freeBackBuffer(BackBuffer& b);

// Where the primitives draw.
struct PaintTarget {
    HDC dc = nullptr;
    Gdiplus::Graphics* g = nullptr;
    int width = 0, height = 0;
    uint32_t* bits = nullptr;  // as the buffer's
    Rect clip;                 // set by clipTo while `clipped`
    bool clipped = false;
};
extern PaintTarget* currentTarget;

// The buffer becomes the current target for a scope, with anti-aliased GDI+ drawing.
class TargetScope {
public:
    explicit TargetScope(BackBuffer& b);
    ~TargetScope();
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    Gdiplus::Graphics graphics;
    PaintTarget target;
    PaintTarget* saved;
};

inline RECT toRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline Rect fromRECT(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
inline Gdiplus::Color gdipColour(Colour c, int alpha = 255) {
    return Gdiplus::Color(BYTE(alpha), BYTE(redOf(c)), BYTE(greenOf(c)), BYTE(blueOf(c)));
}

using LayerPainter = void (*)(const Rect& client);

// One frame into `b` (resized to width x height): `ui` current, the frame begun, the scroll
// slots eased, the layers painted, unused animation keys dropped, GDI+ flushed.
void renderFrame(UiContext& ui, BackBuffer& b, int width, int height, LayerPainter layers);

// WM_PAINT of a window: renderFrame of its client area, copied to the window; then the
// window's frame timer runs on exactly while something animates, and the hover is updated.
void paintWindow(HWND hwnd, UiContext& ui, BackBuffer& b, LayerPainter layers);

// A rounded rectangle (radius clamped to half the shorter side; a square corner below 0.01).
void roundRectPath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float radius);

// The font of a role of the font table (ui/fonts.h), created on first use.
HFONT fontHandle(int role);

// Drops the painter's caches of drawn shapes and text (the window is hidden or minimised; they
// fill again as frames are drawn).
void releasePaintCaches();

// The focused and the foreground window, read once per frame (each read is a request to the
// window server under Wine); outside a frame they are read afresh.
HWND focusedWindow();
HWND foregroundWindow();

// Repaint the whole main window, without erasing.
void invalidate();
// Start the main window's 16 ms frame timer.
void requestFrame();
