#include "ui/widget_paint_win.h"

#include <algorithm>

namespace widgetsWin {

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    std::wstring out(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void fillRoundRectF(float x, float y, float w, float h, float radius, Colour c, int alpha) {
    if (w <= 0 || h <= 0 || !currentTarget) return;
    Gdiplus::GraphicsPath path;
    const float r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    if (r <= 0.01f) {
        path.AddRectangle(Gdiplus::RectF(x, y, w, h));
    } else {
        const float d = r * 2;
        path.AddArc(x, y, d, d, 180, 90);
        path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddArc(x, y + h - d, d, d, 90, 90);
        path.CloseFigure();
    }
    Gdiplus::SolidBrush brush(gdipColour(c, alpha));
    currentTarget->g->FillPath(&brush, &path);
}

void strokeCircle(float cx, float cy, float r, Colour c, float width, int alpha) {
    if (!currentTarget || r <= 0) return;
    Gdiplus::Pen pen(gdipColour(c, alpha), width);
    currentTarget->g->DrawEllipse(&pen, cx - r, cy - r, r * 2, r * 2);
}

Overlay* currentOverlay() {
    for (Overlay* o : overlayStack)
        if (&o->ui == currentUi) return o;
    return nullptr;
}

bool overlayAlive(const Overlay* o) {
    return o && std::find(overlayStack.begin(), overlayStack.end(), o) != overlayStack.end();
}

Rect workAreaAt(int x, int y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const POINT p{x, y};
    if (GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) return fromRECT(info.rcWork);
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace widgetsWin
