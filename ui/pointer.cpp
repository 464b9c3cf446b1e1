/*
 * Routes mouse events to the hit regions of a surface's last frame and keeps the one drag gesture
 * that all surfaces share. pointerDown clears the gesture and records the pressed region. While
 * the button is held, pointerMove feeds that region's onDrag, whose handler may call
 * trackDragGesture. pointerUp then sends a gesture that passed its threshold to dropGesture, or
 * otherwise fires onClick.
 */
#include "ui/pointer.h"

#include <cstdlib>
#include <utility>

DragGesture dragGesture;
std::function<void(const DragGesture&)> dropGesture;

const DragGesture& trackDragGesture(int kind, int64_t sourceId, int x, int y, int threshold) {
    DragGesture& g = dragGesture;
    // A new kind or source restarts the gesture with startY at the current y and passed false.
    if (g.kind != kind || g.sourceId != sourceId) g = {kind, sourceId, y, x, y, false};
    g.x = x;
    g.y = y;
    // Only vertical distance counts, and passed stays set until the gesture is reset. For example,
    // with threshold 4 and startY 100, y 105 passes.
    if (std::abs(y - g.startY) > threshold) g.passed = true;
    return g;
}

namespace {

const HitRegion* regionAt(const UiContext& ui, int index) {
    // Out-of-range indices, including -1 for no region, give null.
    return index >= 0 && size_t(index) < ui.regions.size() ? &ui.regions[size_t(index)] : nullptr;
}

}  // namespace

bool pointerMove(UiContext& ui, int x, int y) {
    ui.mouseX = x;
    ui.mouseY = y;
    ui.mouseInside = true;
    bool repaint = false;
    if (ui.buttonDown) {
        if (const HitRegion* r = regionAt(ui, ui.pressed); r && r->onDrag) {
            auto drag = r->onDrag;  // the callback may change what the list holds
            drag(x, y);
            repaint = true;
        }
    }
    // updateHover runs first on every move, even when a drag has already made a repaint due.
    return updateHover(ui) || repaint;
}

int pointerDown(UiContext& ui, int x, int y) {
    ui.mouseX = x;
    ui.mouseY = y;
    ui.buttonDown = true;
    ui.pressed = hitTest(ui, x, y);
    // Cleared before onDrag runs, so the press starts a fresh gesture.
    dragGesture = {};
    if (const HitRegion* r = regionAt(ui, ui.pressed); r && r->onDrag) {
        auto drag = r->onDrag;
        drag(x, y);
    }
    return ui.pressed;
}

void pointerUp(UiContext& ui, int x, int y) {
    ui.buttonDown = false;
    // The gesture and the pressed index are cleared before any callback runs, so callbacks see an
    // idle pointer state.
    const DragGesture gesture = std::exchange(dragGesture, {});
    const int pressed = std::exchange(ui.pressed, -1);
    if (gesture.kind != 0 && gesture.passed) {
        if (dropGesture) dropGesture(gesture);
        return;
    }
    const int released = hitTest(ui, x, y);
    const HitRegion* r = regionAt(ui, pressed);
    if (!r || released != pressed || !r->onClick) return;
    // A region with onDrag clicks only when it started a gesture (kind not 0) that never passed.
    if (r->onDrag && gesture.kind == 0) return;  // a slider or a plain drag: no click
    auto click = r->onClick;  // copied out: the click may rebuild the list
    click();
}

void pointerRightUp(UiContext& ui, int x, int y) {
    const HitRegion* r = regionAt(ui, hitTest(ui, x, y));
    if (!r || !r->onRightClick) return;
    auto click = r->onRightClick;
    click();
}

void pointerLeave(UiContext& ui) {
    ui.mouseInside = false;
    ui.mouseX = ui.mouseY = -1;
    ui.hover = kHoverOut;
}
