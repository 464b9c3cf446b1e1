/*
 * Shows each popup as its own layered, non-activating window over the main window. createOverlay
 * builds the Overlay and pushes it on overlayStack. Repaint requests post WM_OVERLAY_PAINT to
 * frame, which renders the paint callback into a back buffer under the popup's own UiContext and
 * presents it with rounded-corner alpha. A 16 ms timer drives the opening fade and slide, and, for
 * anchored popups closed with animation, a fade-out in fadingOut before destroy frees the window
 * and the Overlay. Keys and characters from the main window reach popups through overlayKeyDown
 * and overlayChar.
 */
#include "ui/overlay_win.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"

std::vector<Overlay*> overlayStack;
// Set before createOverlay to make the next popup topmost with no owner; it resets after each
// creation.
bool topmostNext = false;
AnchorMemory anchorMemory;

namespace {

std::vector<Overlay*> fadingOut;       // closing anchored popups, off the stack
Overlay* painting = nullptr;           // the popup whose paint callback runs
// Set when a popup's own paint callback closes it; frame completes the close once render returns.
bool closeAfterPaint = false;

// Membership in either list is the liveness test, so callers can keep a popup pointer across
// callbacks that might destroy it.
bool alive(Overlay* o) {
    return std::find(overlayStack.begin(), overlayStack.end(), o) != overlayStack.end() ||
           std::find(fadingOut.begin(), fadingOut.end(), o) != fadingOut.end();
}

using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

SetWindowAttribute dwmSetWindowAttribute() {
    // Looked up once and cached; null when the library or export is absent, and createOverlay then
    // skips the corner attribute.
    static SetWindowAttribute fn = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm ? reinterpret_cast<SetWindowAttribute>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    }();
    return fn;
}

float cornerRadius(const Overlay& o) {
    if (o.kind & OverlayToast) return 13 * uiScale;
    if (o.kind & OverlayTooltip) return float(px(6));
    return float(px(10));
}

void freeLayer(Overlay& o) {
    if (o.layerDc) {
        // The original bitmap is selected back before the DC is deleted, and then the DIB is
        // released.
        SelectObject(o.layerDc, o.layerOld);
        DeleteDC(o.layerDc);
    }
    if (o.layerBitmap) DeleteObject(o.layerBitmap);
    o.layerDc = nullptr;
    o.layerBitmap = nullptr;
    o.layerWidth = o.layerHeight = 0;
}

void destroy(Overlay* o) {
    // Removed from both lists first so alive() turns false. Clearing GWLP_USERDATA makes later
    // messages for the window fall through to DefWindowProcW.
    overlayStack.erase(std::remove(overlayStack.begin(), overlayStack.end(), o), overlayStack.end());
    fadingOut.erase(std::remove(fadingOut.begin(), fadingOut.end(), o), fadingOut.end());
    SetWindowLongPtrW(o->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(o->hwnd);
    freeBackBuffer(o->buffer);
    freeLayer(*o);
    delete o;
}

// The tooltip a paint callback asked for inside its popup: a small bubble above the element,
// or below it without room, kept inside the popup.
void innerTooltip(const Overlay& o, const Rect& client) {
    const int w = measureText(fontLabel, o.innerTip).width + px(18), h = px(26);
    const Rect& e = o.innerTipRect;
    // Centred on the element, then clamped px(4) inside the popup: an element spanning 100–140
    // with w = 60 gives x = 90.
    int x = (e.left + e.right) / 2 - w / 2;
    x = std::max(client.left + px(4), std::min(x, client.right - w - px(4)));
    int y = e.top - px(6) - h;
    if (y < client.top + px(4)) y = e.bottom + px(6);
    const Rect bubble{x, y, x + w, y + h};
    dropShadow(bubble, 7 * uiScale, float(px(8)), 120);
    fillRoundRect(bubble, 7 * uiScale, innerTooltipBackground());
    strokeRoundRect(bubble, 7 * uiScale, border, 1);
    drawText(std::wstring_view(o.innerTip), bubble, fontLabel, colInnerTooltipText, TextLine | TextCenter);
}

// One frame of the popup into its back buffer; the main window's frame state is kept.
bool render(Overlay* o) {
    // The main window's frame globals are saved because the popup's frame changes them; they are
    // restored after its scope ends.
    const bool savedModalUnder = modalUnder, savedAnimating = animating;
    const float savedDt = frameDt;
    Overlay* savedPainting = painting;
    bool moving = false;
    ensureBackBuffer(o->buffer, o->width, o->height);
    {
        TargetScope target(o->buffer);
        UiScope scope(o->ui);
        beginFrame(o->ui, GetTickCount());
        modalUnder = false;
        const Rect client{0, 0, o->buffer.width, o->buffer.height};
        fillRect(client, o->kind & OverlayTooltip ? tooltipBackground() : bgContent);
        o->innerTip.clear();
        // painting marks this popup so closeOverlay from its callback only sets a flag; the
        // previous value is restored for nested renders.
        painting = o;
        if (auto paint = o->paint) paint(client);
        painting = savedPainting;
        if (!o->innerTip.empty()) innerTooltip(*o, client);
        pruneAnimations();
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
        // Whether animations are still running decides, in frame, whether the timer keeps going.
        moving = animating;
    }
    modalUnder = savedModalUnder;
    animating = savedAnimating;
    frameDt = savedDt;
    return moving;
}

// The back buffer with per-pixel alpha (premultiplied, rounded corners cut away) handed to
// the window at its position and overall alpha.
void present(Overlay* o) {
    const int w = o->buffer.width, h = o->buffer.height;
    // The DIB section is rebuilt only when it is missing or the buffer size changed.
    if (!o->layerDc || o->layerWidth != w || o->layerHeight != h) {
        freeLayer(*o);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        o->layerBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        o->layerDc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        o->layerOld = SelectObject(o->layerDc, o->layerBitmap);
        o->layerWidth = w;
        o->layerHeight = h;
    }
    // A closing popup keeps its last image; only the window alpha and position change while it
    // fades.
    if (!o->closing) {
        BitBlt(o->layerDc, 0, 0, w, h, o->buffer.dc, 0, 0, SRCCOPY);
        GdiFlush();
        DIBSECTION section;
        GetObjectW(o->layerBitmap, sizeof section, &section);
        auto* px32 = static_cast<uint32_t*>(section.dsBm.bmBits);
        const float r = std::min(cornerRadius(*o), float(std::min(w, h)) / 2);
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = 0; xx < w; ++xx) {
                // Distance into the nearest corner's circle; 1 away from the corners.
                const float cx = xx + 0.5f < r ? r : (xx + 0.5f > w - r ? w - r : xx + 0.5f);
                const float cy = yy + 0.5f < r ? r : (yy + 0.5f > h - r ? h - r : yy + 0.5f);
                const float d = std::hypot(xx + 0.5f - cx, yy + 0.5f - cy);
                const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                uint32_t& p = px32[size_t(yy) * size_t(w) + size_t(xx)];
                const auto ch = [&](int shift) { return uint32_t(float(p >> shift & 0xFF) * cover + 0.5f) << shift; };
                // Colour channels are scaled by cover and alpha is set to cover, the premultiplied
                // form that UpdateLayeredWindow expects with AC_SRC_ALPHA.
                p = ch(0) | ch(8) | ch(16) | uint32_t(cover * 255 + 0.5f) << 24;
            }
        }
    }
    int alpha, y;
    if (o->closing) {
        alpha = overlayCloseAlpha(o->closeProgress, o->opacity);
        y = overlayCloseY(o->y, o->closeProgress, o->slide);
    } else {
        // fadeAlpha further scales the opening alpha as a fraction of 255.
        alpha = overlayOpenAlpha(o->opacity) * o->fadeAlpha / 255;
        y = overlayOpenY(o->y, o->opacity, o->slide);
    }
    POINT pos{o->x, y}, origin{0, 0};
    SIZE size{w, h};
    // This constant alpha applies to the whole window on top of the per-pixel alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(alpha), AC_SRC_ALPHA};
    UpdateLayeredWindow(o->hwnd, nullptr, &pos, &size, o->layerDc, &origin, 0, &blend, ULW_ALPHA);
}

void frame(Overlay* o) {
    // Cleared first so a repaint requested during this frame posts a new message.
    o->paintPending = false;
    closeAfterPaint = false;
    const bool moving = render(o);
    if (closeAfterPaint) {  // its own paint callback closed it
        closeAfterPaint = false;
        closeOverlay(o);
        return;
    }
    present(o);
    // The timer keeps running while animations move or the opening fade is unfinished, and stops
    // otherwise.
    if (moving || o->opacity < 1) SetTimer(o->hwnd, kOverlayTimer, 16, nullptr);
    else KillTimer(o->hwnd, kOverlayTimer);
    // A hover change against the freshly registered regions asks for one more frame.
    if (updateHover(o->ui)) repaintOverlay(o);
}

void tick(Overlay* o) {
    if (o->closing) {
        o->closeProgress = overlayCloseStep(o->closeProgress);
        // The popup is destroyed once the fade-out ends; until then only present runs, without
        // rendering.
        if (o->closeProgress >= 1) destroy(o);
        else present(o);
        return;
    }
    o->opacity = overlayOpenStep(o->opacity);
    frame(o);
}

}  // namespace

Overlay* createOverlay(unsigned kind, int x, int y, int width, int height,
                       std::function<void(const Rect& client)> paint) {
    // Opening an anchored popup hides any tooltip.
    if (kind & kOverlayAnchored) hideTooltip();
    auto* o = new Overlay;
    o->kind = kind;
    o->ui.hover = kHoverOut;
    o->ui.pressed = -1;
    o->paint = std::move(paint);
    o->created = GetTickCount();
    o->x = x;
    o->y = y;
    o->width = std::max(1, width);
    o->height = std::max(1, height);
    // Reduced motion opens at full opacity, and the slide below stays unset.
    o->opacity = reduceMotion ? 1.0f : 0.0f;
    if (kind & kOverlayAnchored) {
        // The pending anchor is used once and cleared. The slide is +px(8) without an anchor or
        // when the popup starts at or below the anchor's top, otherwise -px(8).
        o->anchor = anchorMemory.pending;
        anchorMemory.pending = {};
        if (!reduceMotion) o->slide = o->anchor.empty() || y >= o->anchor.top ? px(8) : -px(8);
    }
    DWORD ex = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    if (kind & OverlayTooltip) ex |= WS_EX_TRANSPARENT;
    if (topmostNext) ex |= WS_EX_TOPMOST;
    o->hwnd = CreateWindowExW(ex, L"ParlenzaOverlay", L"", WS_POPUP, x, y, o->width, o->height,
                              topmostNext ? nullptr : mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    topmostNext = false;
    // On failure the Overlay is freed and null is returned, so callers must check.
    if (!o->hwnd) {
        delete o;
        return nullptr;
    }
    // overlayOf reads the Overlay back from here. frame runs before ShowWindow so the first
    // visible image is already painted.
    SetWindowLongPtrW(o->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(o));
    if (auto set = dwmSetWindowAttribute()) {
        const DWORD corners = kind & OverlayTooltip ? 3 : 2;  // small rounded for tooltips, else rounded
        set(o->hwnd, 33, &corners, sizeof corners);
    }
    overlayStack.push_back(o);
    frame(o);
    ShowWindow(o->hwnd, SW_SHOWNOACTIVATE);
    SetTimer(o->hwnd, kOverlayTimer, 16, nullptr);
    return o;
}

void closeOverlay(Overlay* o) {
    if (!o || !alive(o) || o->closing) return;
    // render still uses the Overlay during its own paint callback, so the close is left to frame.
    if (o == painting) {
        closeAfterPaint = true;
        return;
    }
    // Records the anchor with the current tick for anchorMayOpen, which anchorToggle consults.
    if (!o->anchor.empty()) rememberClosedAnchor(anchorMemory, o->anchor, GetTickCount());
    // Visible anchored popups without reduced motion leave the stack, become click-through and
    // fade out through tick; any other popup is destroyed at once.
    if (!reduceMotion && (o->kind & kOverlayAnchored) && IsWindowVisible(o->hwnd)) {
        overlayStack.erase(std::remove(overlayStack.begin(), overlayStack.end(), o), overlayStack.end());
        fadingOut.push_back(o);
        o->closing = true;
        SetWindowLongW(o->hwnd, GWL_EXSTYLE, GetWindowLongW(o->hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        SetTimer(o->hwnd, kOverlayTimer, 16, nullptr);
        return;
    }
    destroy(o);
}

void closeOverlays(unsigned mask) {
    // Walks from the top down; the bounds check skips indices that earlier closes removed.
    for (size_t i = overlayStack.size(); i-- > 0;) {
        if (i >= overlayStack.size()) continue;  // a close may take others with it
        Overlay* o = overlayStack[i];
        if (o->kind & mask) closeOverlay(o);
    }
}

bool anchorToggle(const Rect& anchor) {
    for (Overlay* o : overlayStack) {
        if ((o->kind & kOverlayAnchored) && o->anchor == anchor) {
            closeOverlay(o);
            return true;
        }
    }
    // With no popup open on this anchor, returns true when anchorMayOpen refuses, telling the
    // caller not to open one.
    return !anchorMayOpen(anchorMemory, anchor, GetTickCount());
}

void resizeOverlay(Overlay* o, int width, int height) {
    if (!o || (o->width == width && o->height == height)) return;
    o->width = std::max(1, width);
    o->height = std::max(1, height);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    POINT p{o->x, o->y};
    // A popup that would pass the work area's bottom moves up to end 8 px above it, but never
    // above the work area's top.
    if (GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info) &&
        o->y + o->height > info.rcWork.bottom)
        o->y = std::max(int(info.rcWork.top), int(info.rcWork.bottom) - o->height - 8);
    repaintOverlay(o);
}

void moveOverlay(Overlay* o, int x, int y) {
    if (!o) return;
    o->x = x;
    o->y = y;
    // present reuses the last buffer, so a move needs no re-render; it is skipped before the first
    // frame and while closing.
    if (!o->closing && o->buffer.dc) present(o);
}

void repaintOverlay(Overlay* o) {
    // paintPending folds repeated requests into one posted message until frame runs.
    if (!o || o->closing || o->paintPending) return;
    o->paintPending = true;
    PostMessageW(o->hwnd, WM_OVERLAY_PAINT, 0, 0);
}

void repaintOverlays() {
    for (Overlay* o : overlayStack) repaintOverlay(o);
}

Overlay* overlayOf(HWND hwnd) { return reinterpret_cast<Overlay*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Only the topmost anchored popup sees the key. Escape closes it and an onKey handler decides
// otherwise; a popup without a handler swallows the key unless it is a card.
bool overlayKeyDown(int vk) {
    for (size_t i = overlayStack.size(); i-- > 0;) {
        Overlay* o = overlayStack[i];
        if (!(o->kind & kOverlayAnchored)) continue;
        if (vk == VK_ESCAPE) {
            closeOverlay(o);
            return true;
        }
        if (auto key = o->onKey) {
            // A false from the handler lets the key through, without a repaint.
            if (!key(vk)) return false;
            if (alive(o)) repaintOverlay(o);
            return true;
        }
        return !(o->kind & OverlayCard);
    }
    return false;
}

bool overlayChar(wchar_t ch) {
    for (size_t i = overlayStack.size(); i-- > 0;) {
        Overlay* o = overlayStack[i];
        // The topmost panel with a character handler takes typed characters even beneath other
        // popups, while a menu at the top of the stack swallows them.
        if ((o->kind & OverlayPanel) && o->onChar) {
            // Copied so the handler outlives a close of its own popup during the call.
            auto onChar = o->onChar;
            onChar(ch);
            if (alive(o)) repaintOverlay(o);
            return true;
        }
        if (i == overlayStack.size() - 1 && (o->kind & OverlayMenu)) return true;
    }
    return false;
}

LRESULT CALLBACK overlayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Overlay* o = overlayOf(hwnd);
    if (!o) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // the main window keeps the focus
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        // WM_PAINT only validates; the posted frame does the drawing, because the layered window
        // shows whatever present handed over.
        if (!o->closing) repaintOverlay(o);
        return 0;
    }
    case WM_OVERLAY_PAINT:
        if (!o->closing) frame(o);
        return 0;
    case WM_TIMER:
        if (wp == kOverlayTimer) tick(o);
        return 0;
    case WM_SETCURSOR: {
        // The hand cursor appears over regions with a click or drag handler, except the
        // arrowRegion.
        const int hit = hitTest(o->ui, o->ui.mouseX, o->ui.mouseY);
        const bool hand = hit >= 0 && hit != o->ui.arrowRegion &&
                          (o->ui.regions[size_t(hit)].onClick || o->ui.regions[size_t(hit)].onDrag);
        SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        if (!o->ui.mouseInside) {
            // Requests WM_MOUSELEAVE when the pointer is first seen inside.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
        }
        UiScope scope(o->ui);
        if (pointerMove(o->ui, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)) && alive(o)) repaintOverlay(o);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Capture keeps the button release coming here even when it happens outside the popup.
        SetCapture(hwnd);
        UiScope scope(o->ui);
        pointerDown(o->ui, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (alive(o)) repaintOverlay(o);
        return 0;
    }
    case WM_LBUTTONUP: {
        ReleaseCapture();
        UiScope scope(o->ui);
        pointerUp(o->ui, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (alive(o)) repaintOverlay(o);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch (120) moves the offset by px(40); menus clamp the value when painting.
        o->scroll -= float(GET_WHEEL_DELTA_WPARAM(wp)) * float(px(40)) / 120.0f;
        repaintOverlay(o);
        return 0;
    case WM_MOUSELEAVE:
        pointerLeave(o->ui);
        repaintOverlay(o);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
