#include <algorithm>
#include <map>
#include <memory>

#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/paint_win.h"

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

void drawIcon(int ic, float x, float y, float size, Colour c) {
    if (ic < 1 || ic >= kIconCount || size <= 0) return;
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
