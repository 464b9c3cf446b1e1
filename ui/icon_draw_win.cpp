#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/sprite_cache_win.h"

namespace {

std::map<int, std::unique_ptr<Gdiplus::GraphicsPath>> gIconPaths;

// The outline of an icon as a GDI+ path, built on first use and kept.
Gdiplus::GraphicsPath* iconPathOf(int ic) {
    auto& slot = gIconPaths[ic];
    if (slot) return slot.get();
    slot = std::make_unique<Gdiplus::GraphicsPath>();
    Gdiplus::PointF current, start;
    for (const PathSegment& s : parseIconPath(iconPath(ic))) {
        switch (s.kind) {
        case PathSegment::Move:
            slot->StartFigure();
            current = start = {s.pts[0], s.pts[1]};
            break;
        case PathSegment::Line:
            slot->AddLine(current, Gdiplus::PointF(s.pts[0], s.pts[1]));
            current = {s.pts[0], s.pts[1]};
            break;
        case PathSegment::Cubic:
            slot->AddBezier(current, Gdiplus::PointF(s.pts[0], s.pts[1]), Gdiplus::PointF(s.pts[2], s.pts[3]),
                            Gdiplus::PointF(s.pts[4], s.pts[5]));
            current = {s.pts[4], s.pts[5]};
            break;
        case PathSegment::Close:
            slot->CloseFigure();
            current = start;
            break;
        }
    }
    return slot.get();
}

}  // namespace

namespace {

void strokeIcon(int ic, float x, float y, float size, Colour c) {
    Gdiplus::Graphics& g = *currentTarget->g;
    const float s = size / 24;
    const float width = std::max(2.6f * s, 1.6f);  // visible stroke width in pixels
    Gdiplus::Pen pen(gdipColour(c), width / s);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    pen.SetDashCap(Gdiplus::DashCapRound);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    const Gdiplus::GraphicsState state = g.Save();
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.TranslateTransform(x, y);
    g.ScaleTransform(s, s);
    g.DrawPath(&pen, iconPathOf(ic));
    g.Restore(state);
}

}  // namespace

void drawIcon(int ic, float x, float y, float size, Colour c) {
    if (ic < 1 || ic >= kIconCount || !(size > 0) || !currentTarget) return;
    // Stroking the outline is costly and icons repeat on every row: each (icon, size, colour,
    // quarter-pixel offset) is stroked once and blended in afterwards. The stroke may reach a
    // little past the icon's box.
    const int margin = int(std::ceil(std::max(1.3f * size / 24, 0.8f))) + 1;
    const float left = std::floor(x), top = std::floor(y);
    const int fx = int((x - left) * 4 + 0.5f), fy = int((y - top) * 4 + 0.5f);
    const int side = int(std::ceil(size)) + 2 * margin + 1;
    char key[96];
    snprintf(key, sizeof key, "icon|%d|%.3f|%u|%d|%d", ic, double(size), unsigned(c), fx, fy);
    drawSprite(key, int(left) - margin, int(top) - margin, side, side, [&](int ox, int oy) {
        strokeIcon(ic, float(ox + margin) + float(fx) / 4, float(oy + margin) + float(fy) / 4, size, c);
    });
}
