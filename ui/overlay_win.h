// Popup windows: menus, cards, panels, tooltips and toasts. Each is a small layered,
// non-activating top-level window of the "ParlenzaOverlay" class with its own back buffer,
// regions and open/close animation, drawn with per-pixel alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/paint_win.h"
#include "ui/popup_motion.h"
#include "ui/ui_context.h"

constexpr UINT_PTR kOverlayTimer = 1;  // 16 ms while opening, closing or animating
constexpr UINT WM_OVERLAY_PAINT = WM_APP + 20;

struct Overlay {
    HWND hwnd = nullptr;
    unsigned kind = 0;  // one OverlayKind bit
    UiContext ui;
    std::function<void(const Rect& client)> paint;
    std::function<bool(int vk)> onKey;      // true = handled; may be empty
    std::function<void(wchar_t ch)> onChar; // may be empty
    uint32_t created = 0;
    float scroll = 0;            // pixels, changed by the wheel, clamped by the paint callback
    std::wstring search;         // type-to-search panels
    int32_t selected = 0;        // panels' selection; toasts keep their created tick here
    Rect anchor;                 // screen pixels; empty when not anchored
    int x = 0, y = 0, width = 0, height = 0;
    float opacity = 0;
    BackBuffer buffer;           // painted with GDI and GDI+
    HDC layerDc = nullptr;       // the same pixels with alpha, handed to UpdateLayeredWindow
    HBITMAP layerBitmap = nullptr;
    HGDIOBJ layerOld = nullptr;
    int layerWidth = 0, layerHeight = 0;
    bool closing = false;
    int slide = 0;               // px(8) for anchored kinds, negative when opened above the anchor
    float closeProgress = 0;
    int fadeAlpha = 255;         // a toast's own fade, times the opening alpha
    bool paintPending = false;
    // The tooltip a paint callback asked for with tooltipNow, drawn by the popup itself.
    std::wstring innerTip;
    Rect innerTipRect;
};

extern std::vector<Overlay*> overlayStack;  // opening order, last = topmost
extern bool topmostNext;                    // the next popup is topmost and has no owner
extern AnchorMemory anchorMemory;

Overlay* createOverlay(unsigned kind, int x, int y, int width, int height,
                       std::function<void(const Rect& client)> paint);
void closeOverlay(Overlay* o);
void closeOverlays(unsigned mask);
// Called by openers of menus, cards and panels before opening: true = do not open.
bool anchorToggle(const Rect& anchor);
void resizeOverlay(Overlay* o, int width, int height);
// Places the popup (screen pixels) and hands it over again with its current alpha.
void moveOverlay(Overlay* o, int x, int y);
void repaintOverlay(Overlay* o);
void repaintOverlays();
Overlay* overlayOf(HWND hwnd);

bool overlayKeyDown(int vk);
bool overlayChar(wchar_t ch);

LRESULT CALLBACK overlayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Tooltips. The frame of the main window calls tooltip/tooltipNow for the element under the
// mouse; after the frame, tooltipAfterFrame shows the bubble at once (tooltipNow), arms
// TIMER_TOOLTIP for it, or hides it. showTooltip runs on that timer.
extern UiContext* mainSurface;  // the main window's context
void tooltip(const Rect& rect, std::wstring_view text);
void tooltipNow(const Rect& rect, std::wstring_view text);
void tooltipAfterFrame();
void showTooltip();
void hideTooltip();
const std::wstring& tooltipOnScreen();
