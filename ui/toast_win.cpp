/*
 * Gives each queued toast its own popup overlay window and keeps those windows in step with the
 * portable queue. showToast pushes into toastQueue and creates any missing windows. Each window
 * paints through paintToast, which finds its toast again by the created tick captured at creation.
 * positionToasts expires old toasts, closes their windows, re-arms a main-window timer for the
 * next change, and moves and fades the rest. That timer calls positionToasts again with the last
 * signed-in flag, so toasts keep sliding and expiring without a repaint of the main window.
 */
#include "ui/toast_win.h"

#include <algorithm>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/units.h"

namespace {

// The main window's timer that places the toasts again when they next move or end; beside
// the ids of ui/timers.h. Placing needs no repaint of the main window.
constexpr UINT_PTR kToastPlaceTimer = 0x70A5;
// Kept so the timer callback, which gets no such argument, places the toasts with the same bottom
// margin.
bool gSignedIn = false;  // as the last placement was asked

void CALLBACK placeTick(HWND, UINT, UINT_PTR, DWORD) { positionToasts(gSignedIn); }

void schedulePlacement(uint32_t now) {
    if (!mainWindow) return;
    // An empty queue stops the timer; otherwise the queue is non-empty, so the wait is a finite
    // time.
    if (toastQueue.empty()) {
        KillTimer(mainWindow, kToastPlaceTimer);
        return;
    }
    const uint32_t wait = nextToastChange(toastQueue, reduceMotion, now);
    // A wait of 0 (something sliding) becomes one frame of 16 ms, giving a frame-rate pump while
    // toasts move; reusing the same id replaces any earlier timer.
    SetTimer(mainWindow, kToastPlaceTimer, std::max<uint32_t>(wait, kFrameMs), placeTick);
}

void paintToast(uint32_t id, const Rect& c) {
    // The toast may already have expired or been evicted when its window paints; then nothing is
    // drawn.
    QueuedToast* t = findToast(toastQueue, id);
    if (!t) return;
    const float s = uiScale;
    const uint32_t now = GetTickCount();
    const int w = c.width(), h = c.height();
    strokeRoundRect(c, 13 * s, border, 1);
    // The icon disc blends the content background towards the toast's colour, by 12.6% on the
    // light theme and 18% on dark ones.
    fillCircle(31 * s, float(h) / 2, 17 * s, blend(bgContent, t->colour, isLight ? 0.126f : 0.18f));
    drawIcon(t->icon, 22 * s, float(h) / 2 - 9 * s, 18 * s, t->colour);
    const int textLeft = px(58), textRight = w - px(42);
    // Without a body, the title is centred vertically over the whole height.
    if (t->body.empty()) {
        drawText(std::string_view(t->title), {textLeft, 0, textRight, h}, fontLabel, text, TextLine);
    } else {
        drawText(std::string_view(t->title), {textLeft, px(14), textRight, px(14) + px(22)}, fontLabel, text, TextLine);
        drawText(std::string_view(t->body), {textLeft, px(36), textRight, px(36) + px(26)}, fontCaption, textDim, TextLine);
    }
    const int barTop = h - px(5);
    // The progress bar shrinks with the time left: for w = 340 at scale 1 with half the time left,
    // the length is (340 − 28) × 0.5 = 156 px.
    const int barLength = int(float(w - px(28)) * toastRemaining(*t, now));
    if (barLength > 0) fillRoundRect({px(14), barTop, px(14) + barLength, barTop + px(2)}, 1, t->colour);
    // Marks the frame as animating so another frame follows while the bar shrinks.
    animating = true;

    // The whole toast ends it when clicked, and so does its close button.
    const auto end = [id] {
        // The lambda keeps the id, not a pointer, because the deque can drop or move entries
        // before a click; the toast is looked up again at click time.
        if (QueuedToast* e = findToast(toastQueue, id)) endToast(*e, GetTickCount());
        positionToasts(gSignedIn);  // it starts to leave now
    };
    // The whole-toast region is added before the close button's region; hit testing picks the last
    // region added, so the button gets its own hover while both end the toast.
    addRegion(c, end);
    const int b = px(28);
    const Rect close{w - px(10) - b, (h - b) / 2, w - px(10), (h - b) / 2 + b};
    const float hover = hoverAmount(close);
    // The hover amount (0..1) becomes the background's alpha (0..255), so the button's background
    // fades in.
    if (hover > 0) fillRoundRect(close, float(px(6)), bgHover, int(hover * 255));
    const float icon = float(px(16));
    drawIcon(IcX, float(close.left) + (float(b) - icon) / 2, float(close.top) + (float(b) - icon) / 2, icon,
             blend(textMuted, text, hover));
    addRegion(close, end);
}

void closeToastWindow(void* window) {
    // Closes the window only if it is still known as an overlay.
    if (Overlay* o = overlayOf(static_cast<HWND>(window))) closeOverlay(o);
}

}  // namespace

void showToast(const std::string& title, const std::string& body, Colour colour, int icon, uint32_t durationMs) {
    QueuedToast t;
    t.title = title;
    t.body = body;
    t.colour = colour;
    t.icon = icon;
    t.duration = durationMs;
    const ToastPush push = pushToast(toastQueue, std::move(t), GetTickCount());
    // Windows pushed out by the limit are closed before any new window is made.
    for (void* w : push.evicted) closeToastWindow(w);
    // A prolonged toast keeps its existing window, so there is nothing to create.
    if (push.extended) return;
    for (QueuedToast& q : toastQueue) {
        if (q.window) continue;
        const uint32_t id = q.created;
        // Created off-screen at (-2000, -2000) so it does not appear in the wrong place before
        // positionToasts moves it.
        Overlay* o = createOverlay(OverlayToast, -2000, -2000, toastWidth(), toastHeight(q),
                                   [id](const Rect& c) { paintToast(id, c); });
        // A failed creation leaves the toast's window null, so the next showToast tries again.
        if (!o) continue;
        o->selected = int32_t(id);
        q.window = o->hwnd;
    }
    requestFrame();
}

void errorToast(const std::string& body) { showToast("Something went wrong", body, colDanger, IcInfo, 4500); }

void positionToasts(bool signedIn) {
    gSignedIn = signedIn;
    const uint32_t now = GetTickCount();
    // Expired toasts go first, so closed windows are never placed.
    for (void* w : expireToasts(toastQueue, now)) closeToastWindow(w);
    // The timer is re-armed even when the main window is hidden, so toasts keep expiring while it
    // is minimised.
    schedulePlacement(now);
    const bool visible = mainWindow && IsWindowVisible(mainWindow) && !IsIconic(mainWindow);
    // While the main window is hidden or minimised, the toast windows are hidden but kept.
    if (!visible) {
        for (const QueuedToast& t : toastQueue)
            if (t.window) ShowWindow(static_cast<HWND>(t.window), SW_HIDE);
        return;
    }
    RECT c;
    GetClientRect(mainWindow, &c);
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    // The client area in screen coordinates, because the overlays are popups placed on the screen.
    const Rect client{int(origin.x), int(origin.y), int(origin.x + c.right), int(origin.y + c.bottom)};
    // The spots match the queue index for index.
    const auto spots = layoutToasts(toastQueue, client, signedIn, reduceMotion, now);
    for (size_t i = 0; i < toastQueue.size(); ++i) {
        Overlay* o = toastQueue[i].window ? overlayOf(static_cast<HWND>(toastQueue[i].window)) : nullptr;
        if (!o) continue;
        o->fadeAlpha = spots[i].alpha;
        moveOverlay(o, spots[i].x, spots[i].y);
        // Shown without activation so the keyboard focus stays where it was.
        if (!IsWindowVisible(o->hwnd)) ShowWindow(o->hwnd, SW_SHOWNOACTIVATE);
    }
}
