// Main-window tooltips: asked for by the frame, shown after TIMER_TOOLTIP (or at once) as a
// click-through popup over the element, and hidden when no element asks any more.
#include <algorithm>

#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/overlay_win.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/units.h"

UiContext* mainSurface = nullptr;

namespace {

constexpr unsigned kTooltipDelayMs = 450;

struct TooltipRequest {
    std::wstring text;
    Rect anchor;  // main client pixels
    bool now = false;
};

TooltipRequest asked;     // during the current frame
TooltipRequest pending;   // waiting for the timer
std::wstring shown;       // text of the bubble on screen

// The bubble may also go with closeOverlays; then nothing is on screen any more.
void forgetClosedBubble() {
    if (std::none_of(overlayStack.begin(), overlayStack.end(), [](Overlay* o) { return o->kind & OverlayTooltip; }))
        shown.clear();
}

bool mouseIn(const Rect& rect) {
    return currentUi && currentUi->mouseInside && rect.contains(currentUi->mouseX, currentUi->mouseY);
}

Rect screenClient() {
    RECT c;
    GetClientRect(mainWindow, &c);
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    return {int(origin.x), int(origin.y), int(origin.x + c.right), int(origin.y + c.bottom)};
}

}  // namespace

void tooltip(const Rect& rect, std::wstring_view text) {
    if (modalUnder || currentUi != mainSurface || !mouseIn(rect)) return;
    asked = {std::wstring(text), rect, false};
}

void tooltipNow(const Rect& rect, std::wstring_view text) {
    if (!mouseIn(rect) || modalUnder) return;
    if (currentUi == mainSurface) {
        asked = {std::wstring(text), rect, true};
        return;
    }
    for (Overlay* o : overlayStack) {
        if (&o->ui == currentUi) {
            o->innerTip = std::wstring(text);
            o->innerTipRect = rect;
        }
    }
}

void tooltipAfterFrame() {
    TooltipRequest request = std::move(asked);
    asked = {};
    forgetClosedBubble();
    if (request.text.empty()) {
        pending = {};
        KillTimer(mainWindow, TIMER_TOOLTIP);
        if (!shown.empty()) hideTooltip();
        return;
    }
    if (request.text == shown) return;
    const bool armed = !pending.text.empty() && pending.text == request.text;
    pending = std::move(request);
    if (pending.now) showTooltip();
    else if (!armed) SetTimer(mainWindow, TIMER_TOOLTIP, kTooltipDelayMs, nullptr);
}

void showTooltip() {
    KillTimer(mainWindow, TIMER_TOOLTIP);
    forgetClosedBubble();
    if (pending.text.empty() || pending.text == shown) return;
    hideTooltip();
    const Rect client = screenClient();
    const Rect anchor = offsetRect(pending.anchor, client.left, client.top);
    const Rect r = tooltipBubble(anchor, client, measureText(fontLabel, pending.text).width);
    const std::wstring text = pending.text;
    Overlay* bubble = createOverlay(OverlayTooltip, r.left, r.top, r.width(), r.height(), [text](const Rect& c) {
        drawText(std::wstring_view(text), c, fontLabel, isLight ? rgb(255, 255, 255) : ::text, TextLine | TextCenter);
    });
    if (bubble) shown = text;
}

void hideTooltip() {
    KillTimer(mainWindow, TIMER_TOOLTIP);
    closeOverlays(OverlayTooltip);
    shown.clear();
}

const std::wstring& tooltipOnScreen() { return shown; }
