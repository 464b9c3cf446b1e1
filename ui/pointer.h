// Mouse input routed to the regions of a surface's last frame. The window procedures add what
// needs the window (capture, focus, closing popups, repainting).
#pragma once

#include <cstdint>
#include <functional>

#include "ui/ui_context.h"

// A press-and-drag on a reorderable row (1 a role, 2 a channel or category), started by the
// row's onDrag. Past the threshold, the release drops it instead of clicking.
struct DragGesture {
    int kind = 0;  // 0 none
    int64_t sourceId = 0;
    int startY = 0;
    int x = 0, y = 0;
    bool passed = false;
};

extern DragGesture dragGesture;
// Receives a gesture that passed its threshold when the button is released.
extern std::function<void(const DragGesture&)> dropGesture;

// Called by onDrag handlers: starts the gesture for (kind, id) or follows it; beyond
// `threshold` pixels from the start it has passed. Returns the gesture.
const DragGesture& trackDragGesture(int kind, int64_t sourceId, int x, int y, int threshold);

// Moves the mouse; a held button drags the pressed region. True when a repaint is due.
bool pointerMove(UiContext& ui, int x, int y);
// Left press: the region under the point becomes pressed (a slider jumps there through its
// onDrag at once). Returns its index, -1 for none.
int pointerDown(UiContext& ui, int x, int y);
// Left release: the pressed region's onClick fires only when the release is over the same
// region and it has no onDrag, or its drag gesture never passed the threshold; a gesture
// past the threshold goes to dropGesture wherever the release is.
void pointerUp(UiContext& ui, int x, int y);
// Right release: the onRightClick of the region under the point.
void pointerRightUp(UiContext& ui, int x, int y);
// The mouse left the surface.
void pointerLeave(UiContext& ui);
