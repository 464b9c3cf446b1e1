/*
 * Keeps a target and an eased position for each scroll slot in one global array, shared by the
 * painters, the wheel handler and the frame step. Each painter calls scrollArea for its viewport,
 * which clamps the slot and appends the viewport to scrollViewports. scrollWheel then searches
 * only the viewports registered so far, and easeScrollSlots moves positions.
 */
#include "ui/scroll.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_context.h"

ScrollSlot scrollSlots[kScrollSlotCount];
std::vector<ScrollViewport> scrollViewports;

void easeScrollSlots(float dt) {
    for (ScrollSlot& s : scrollSlots) {
        const float gap = s.scrollTarget - s.scrollPos;
        if (std::fabs(gap) < 0.5f || reduceMotion) {
            s.scrollPos = s.scrollTarget;
        } else {
            // The fraction moved depends on dt, so the speed is the same at any frame rate: at dt
            // = 16 ms it is 1 - exp(-16/70) ≈ 0.20, so a 100 px gap closes by about 20 px.
            s.scrollPos += (1.0f - std::exp(-dt / 70.0f)) * gap;
            animating = true;
        }
    }
}

void scrollArea(const Rect& viewport, int slot, float maximum) {
    if (slot < 0 || slot >= kScrollSlotCount) return;
    maximum = std::max(0.0f, maximum);
    ScrollSlot& s = scrollSlots[slot];
    // Clamping both values each frame pulls them back inside the range when the content shrinks.
    s.scrollTarget = std::clamp(s.scrollTarget, 0.0f, maximum);
    s.scrollPos = std::clamp(s.scrollPos, 0.0f, maximum);
    scrollViewports.push_back({viewport, slot, maximum});
}

bool scrollWheel(int x, int y, int delta, float stepPx) {
    for (auto it = scrollViewports.rbegin(); it != scrollViewports.rend(); ++it) {
        if (!it->rect.contains(x, y)) continue;
        const float step = float(delta) * stepPx / 120.0f;
        ScrollSlot& s = scrollSlots[it->slot];
        // A notch of 120 with stepPx 48 gives a step of 48. For the message list, where 0 is the
        // newest end, the sign is kept rather than flipped, so the same wheel turn moves the list
        // the opposite way.
        s.scrollTarget += it->slot == ScrollMessages ? step : -step;
        s.scrollTarget = std::clamp(s.scrollTarget, 0.0f, it->maximum);
        return true;
    }
    return false;
}

void resetScroll(int slot) {
    if (slot >= 0 && slot < kScrollSlotCount) scrollSlots[slot] = {};
}
