/*
 * Implements the per-surface bookkeeping. beginFrame resets a context's regions, its arrow region,
 * its touched flags and the frame globals. Painters then add regions to whichever context is
 * current, and hit testing and hover read them back, with later regions on top.
 */
#include "ui/ui_context.h"

#include <algorithm>

#include "ui/scroll.h"

UiContext* currentUi = nullptr;
bool reduceMotion = false;
bool animating = false;
bool modalUnder = false;
float frameDt = 16;

void beginFrame(UiContext& ui, uint32_t now) {
    if (ui.lastFrameTick == 0) frameDt = 16;
    else frameDt = float(std::clamp<uint32_t>(now - ui.lastFrameTick, 1, 60));
    // 0 means "no frame yet", so a real tick of 0 is stored as 1.
    ui.lastFrameTick = now ? now : 1;
    ui.regions.clear();
    ui.arrowRegion = -1;
    for (auto& [key, a] : ui.anim) a.touched = false;
    scrollViewports.clear();
    animating = false;
}

HitRegion& addRegion(const Rect& rect, std::function<void()> onClick, std::function<void()> onRightClick) {
    HitRegion& r = currentUi->regions.emplace_back();
    r.rect = rect;
    r.onClick = std::move(onClick);
    r.onRightClick = std::move(onRightClick);
    return r;
}

int hitTest(const UiContext& ui, int x, int y) {
    // Searches backwards because the last region added lies on top.
    for (int i = int(ui.regions.size()) - 1; i >= 0; --i)
        if (ui.regions[size_t(i)].rect.contains(x, y)) return i;
    return -1;
}

int hitTest(int x, int y) { return hitTest(*currentUi, x, y); }

void clipRegionsFrom(size_t first, const Rect& viewport) {
    auto& regions = currentUi->regions;
    for (size_t i = first; i < regions.size(); ++i) regions[i].rect = intersect(regions[i].rect, viewport);
}

bool updateHover(UiContext& ui) {
    const int before = ui.hover;
    // Outside the surface gives kHoverOut, unlike the -1 that hitTest returns over empty space.
    ui.hover = ui.mouseInside ? hitTest(ui, ui.mouseX, ui.mouseY) : kHoverOut;
    return ui.hover != before;
}

namespace {
std::vector<std::function<void()>> gDeferred, gRunning;
}

void deferPaint(std::function<void()> paint) { gDeferred.push_back(std::move(paint)); }

void runDeferredPaints() {
    // Emptied before they run, so a deferred paint may queue the next frame's.
    gRunning.swap(gDeferred);
    gDeferred.clear();
    for (auto& paint : gRunning) paint();
    gRunning.clear();
}
