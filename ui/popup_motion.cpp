/*
 * Pure rules for popups: the per-tick open and close animation, tooltip bubble placement, and the
 * anchor memory that stops a press from reopening the popup it just closed.
 */
#include "ui/popup_motion.h"

#include <algorithm>

#include "ui/animation.h"
#include "ui/units.h"

// 0.10666667 is 1.6 / 15, so opacity goes from 0 to 1 in 10 ticks (9 ticks reach 0.96).
float overlayOpenStep(float opacity) { return std::min(1.0f, opacity + 0.10666667f); }

int overlayOpenAlpha(float opacity) { return int(easeOutQuart(opacity) * 255 + 0.5f); }

int overlayOpenY(int baseY, float opacity, int slideOffset) {
    // The rounding follows the sign of the slide. With slide 8, opacity 0 gives baseY + 8 and
    // opacity 1 gives baseY.
    return baseY + int((1 - easeOutQuart(opacity)) * float(slideOffset) + (slideOffset < 0 ? -0.5f : 0.5f));
}

// 0.13333334 is 2 / 15, so progress reaches 1 in 8 ticks.
float overlayCloseStep(float progress) { return std::min(1.0f, progress + 0.13333334f); }

int overlayCloseAlpha(float progress, float opacity) {
    // For example, progress 0.5 with opacity 0.8 gives int(102 + 0.5) = 102.
    return std::clamp(int((1 - progress) * opacity * 255 + 0.5f), 0, 255);
}

int overlayCloseY(int baseY, float progress, int slideOffset) {
    const int drift = int(float(px(4)) * progress + 0.5f);
    return slideOffset < 0 ? baseY - drift : baseY + drift;
}

Rect tooltipBubble(const Rect& anchor, const Rect& client, int textWidth) {
    const int w = textWidth + px(20), h = px(30);
    const int centre = (anchor.left + anchor.right) / 2;
    const int x = std::max(client.left + 4, std::min(centre - w / 2, client.right - w - 4));
    const int above = anchor.top - h - px(6);
    int y = above;
    // Above is refused within 1 px of the client top and below within 1 px of its bottom. When
    // both are refused, the bubble goes above but no higher than client.top + 2.
    if (y <= client.top + 1) {
        y = anchor.bottom + px(6);
        if (y + h >= client.bottom - 1) y = std::max(above, client.top + 2);
    }
    return {x, y, x + w, y + h};
}

bool anchorMayOpen(AnchorMemory& memory, const Rect& anchor, uint32_t now) {
    // An empty lastClosed never matches. The unsigned subtraction stays correct across tick
    // wraparound. Clearing both fields lets the next press open.
    if (!memory.lastClosed.empty() && memory.lastClosed == anchor && now - memory.lastClosedTick < 400) {
        memory.lastClosed = {};
        memory.pending = {};
        return false;
    }
    memory.pending = anchor;
    return true;
}

void rememberClosedAnchor(AnchorMemory& memory, const Rect& anchor, uint32_t now) {
    memory.lastClosed = anchor;
    memory.lastClosedTick = now;
}
