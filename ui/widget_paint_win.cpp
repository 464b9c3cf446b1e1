/*
 * Draws GDI+ shapes on the current target, finds which popup in the overlay stack owns the current
 * ui, and gives the monitor work area at a point.
 */
#include "ui/widget_paint_win.h"

#include <algorithm>

namespace widgetsWin {

void fillRoundRectF(float x, float y, float w, float h, float radius, Colour c, int alpha) {
    // Zero or negative sizes, or no target, draw nothing.
    if (w <= 0 || h <= 0 || !currentTarget) return;
    Gdiplus::GraphicsPath path;
    roundRectPath(path, x, y, w, h, radius);
    Gdiplus::SolidBrush brush(gdipColour(c, alpha));
    currentTarget->g->FillPath(&brush, &path);
}

void strokeCircle(float cx, float cy, float r, Colour c, float width, int alpha) {
    if (!currentTarget || r <= 0) return;
    Gdiplus::Pen pen(gdipColour(c, alpha), width);
    // The bounding square has side 2r around the centre, so r 5 at (10,10) gives 5,5,10,10.
    currentTarget->g->DrawEllipse(&pen, cx - r, cy - r, r * 2, r * 2);
}

Overlay* currentOverlay() {
    for (Overlay* o : overlayStack)
        if (&o->ui == currentUi) return o;
    return nullptr;
}

bool overlayAlive(const Overlay* o) {
    // Null counts as not alive.
    return o && std::find(overlayStack.begin(), overlayStack.end(), o) != overlayStack.end();
}

Rect workAreaAt(int x, int y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const POINT p{x, y};
    if (GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) return fromRECT(info.rcWork);
    // If GetMonitorInfoW fails, returns the primary screen's full size from the origin.
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace widgetsWin
