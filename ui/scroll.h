// Scroll slots of the main window: a target set by the wheel and a position that eases
// towards it, clamped by the painter that registers the viewport each frame.
#pragma once

#include <vector>

#include "ui/rect.h"

enum ScrollSlotId : int {
    ScrollRail, ScrollSidebar, ScrollMessages /* 0 = newest at the bottom */, ScrollMembers, ScrollFriends,
    ScrollSettings, ScrollSignIn, ScrollModal, ScrollSpare,
    kScrollSlotCount
};

struct ScrollSlot {
    float scrollTarget = 0;  // pixels, 0 = top
    float scrollPos = 0;
};

struct ScrollViewport {
    Rect rect;
    int slot = 0;
    float maximum = 0;
};

extern ScrollSlot scrollSlots[kScrollSlotCount];
// The viewports registered during the current frame, in order.
extern std::vector<ScrollViewport> scrollViewports;

// Moves every position towards its target: exponentially with a 70 ms time constant, or at
// once under reduceMotion or when less than half a pixel remains. Sets `animating` while moving.
void easeScrollSlots(float dt);

// Registers the viewport for the wheel and clamps the slot's target and position to
// 0..maximum (a negative maximum counts as 0).
void scrollArea(const Rect& viewport, int slot, float maximum);

// The wheel at (x, y): the last-registered viewport containing the point takes it, moving its
// target by delta x stepPx / 120 (the message list, anchored at the bottom, the other way) and
// clamping. False when no viewport contains the point.
bool scrollWheel(int x, int y, int delta, float stepPx);

// Both values of a slot back to 0.
void resetScroll(int slot);
