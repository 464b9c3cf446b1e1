/*
 * Implements the shared drawing primitives on currentTarget, using GDI for rectangles, text and
 * clipping and GDI+ for paths and ellipses. Before any GDI call, gdiDc flushes GDI+, so the
 * drawing keeps its call order. Rounded rectangles, outlines, circles and shadows are drawn
 * through drawSprite under a string key built from their parameters, and text goes through
 * drawStamped. Measuring works even without a target by borrowing the screen DC. Every drawing
 * call needs currentTarget to be set.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ui/draw.h"
#include "ui/glow.h"
#include "ui/paint_win.h"
#include "ui/sprite_cache_win.h"
#include "ui/stamp_cache_win.h"
#include "ui/theme.h"
#include "ui/units.h"

// The Text* flags are passed to DrawTextW unchanged, so their values must match the DT_ constants.
static_assert(TextCenter == DT_CENTER && TextRight == DT_RIGHT && TextVCenter == DT_VCENTER &&
              TextWordBreak == DT_WORDBREAK && TextSingleLine == DT_SINGLELINE &&
              TextEditControl == DT_EDITCONTROL && TextEndEllipsis == DT_END_ELLIPSIS);

namespace {

Gdiplus::Graphics& gfx() { return *currentTarget->g; }

// GDI draws straight into the DC; pending GDI+ drawing goes first so the order holds.
HDC gdiDc() {
    currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    return currentTarget->dc;
}

// Draws straight through GDI+ with no caching. The sprite callbacks and dropShadow use it.
void fillRoundRectF(float x, float y, float w, float h, float radius, Colour c, int alpha) {
    if (w <= 0 || h <= 0) return;
    Gdiplus::GraphicsPath path;
    roundRectPath(path, x, y, w, h, radius);
    Gdiplus::SolidBrush brush(gdipColour(c, alpha));
    gfx().FillPath(&brush, &path);
}

// A single shared key is safe to reuse only because each drawText builds and uses its key before
// the next one starts.
std::string stampKey;  // reused, so a steady frame does not allocate

// UTF-8 to UTF-16 in a buffer kept across calls, so a steady frame does not allocate.
std::wstring_view widen(std::string_view utf8) {
    // The returned view points into this static buffer and is valid only until the next widen
    // call. The buffer only grows, and the view is cut to n, so leftover characters past the end
    // are never seen.
    static std::wstring buffer;
    if (utf8.empty()) return {};
    // The first call measures the needed length and the second writes the text. Invalid or empty
    // input yields an empty view.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    if (buffer.size() < size_t(n)) buffer.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), buffer.data(), n);
    return {buffer.data(), size_t(n)};
}

}  // namespace

void roundRectPath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float radius) {
    // The radius is capped at half the shorter side so the corner arcs cannot overlap. For
    // example, a 40 x 22 box asked for radius 20 gets 11.
    const float r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    if (r <= 0.01f) {
        path.AddRectangle(Gdiplus::RectF(x, y, w, h));
        return;
    }
    const float d = r * 2;
    // The corners are added clockwise from the top-left, each a quarter turn of a d x d ellipse;
    // CloseFigure then joins the straight edges.
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

void fillRect(const Rect& r, Colour c) {
    HDC dc = gdiDc();
    SetDCBrushColor(dc, c);
    const RECT rc = toRECT(r);
    // The DC_BRUSH stock brush paints with the colour set by SetDCBrushColor, so no brush is
    // created or freed. FillRect leaves out the right and bottom edges of the rectangle.
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The line is at least one pixel thick even when px(1) rounds down to 0.
void hline(int x1, int x2, int y, Colour c) { fillRect({x1, y, x2, y + std::max(px(1), 1)}, c); }

// Rounded shapes and circles repeat on every row and cost far more through GDI+ than a blend:
// each is kept as a sprite named by everything it depends on (circles by quarter pixels).
void fillRoundRect(const Rect& r, float radius, Colour c, int alpha) {
    if (r.width() <= 0 || r.height() <= 0) return;
    char key[96];
    // The key leaves out position, so the same shape anywhere reuses one sprite. The callback
    // draws at the origin (ox, oy) that drawSprite hands it.
    snprintf(key, sizeof key, "rr|%d|%d|%.3f|%u|%d", r.width(), r.height(), double(radius), unsigned(c), alpha);
    drawSprite(key, r.left, r.top, r.width(), r.height(), [&](int ox, int oy) {
        fillRoundRectF(float(ox), float(oy), float(r.width()), float(r.height()), radius, c, alpha);
    });
}

void strokeRoundRect(const Rect& r, float radius, Colour c, float width, int alpha) {
    const float h = width / 2;
    // The path is inset by half the pen width so the stroke stays inside r. For example, width 1
    // on a 20 x 20 rectangle traces a 19 x 19 path starting at 0.5.
    const float w = float(r.width()) - width, ht = float(r.height()) - width;
    if (w <= 0 || ht <= 0) return;
    char key[112];
    snprintf(key, sizeof key, "sr|%d|%d|%.3f|%u|%.3f|%d", r.width(), r.height(), double(radius), unsigned(c),
             double(width), alpha);
    drawSprite(key, r.left, r.top, r.width(), r.height(), [&](int ox, int oy) {
        Gdiplus::GraphicsPath path;
        roundRectPath(path, float(ox) + h, float(oy) + h, w, ht, radius);
        Gdiplus::Pen pen(gdipColour(c, alpha), width);
        gfx().DrawPath(&pen, &path);
    });
}

void fillCircle(float cx, float cy, float radius, Colour c, int alpha) {
    // The negated test also rejects a NaN radius.
    if (!(radius > 0)) return;
    // The sprite box starts one pixel above and left of the floored extent. fx and fy hold the
    // remaining sub-pixel offset in quarter pixels, so circles at different fractional positions
    // get separate sprites. For example, cx = 10.3 with radius 4 gives left = 5 and fx = 5, which
    // places the ellipse 1.25 px in from the box.
    const float left = std::floor(cx - radius) - 1, top = std::floor(cy - radius) - 1;
    const int fx = int((cx - radius - left) * 4 + 0.5f), fy = int((cy - radius - top) * 4 + 0.5f);
    // The side covers the diameter plus margin for the offset and the antialiasing; radius 4 gives
    // 11.
    const int side = int(std::ceil(2 * radius)) + 3;
    char key[96];
    snprintf(key, sizeof key, "ci|%.3f|%u|%d|%d|%d", double(radius), unsigned(c), alpha, fx, fy);
    drawSprite(key, int(left), int(top), side, side, [&](int ox, int oy) {
        Gdiplus::SolidBrush brush(gdipColour(c, alpha));
        gfx().FillEllipse(&brush, float(ox) + float(fx) / 4, float(oy) + float(fy) / 4, radius * 2, radius * 2);
    });
}

void radialGlow(float cx, float cy, float radius, Colour c, int alpha) {
    // Straight onto the pixels when they are reachable: a gradient brush would build a
    // buffer the size of the whole circle on every frame.
    if (PaintTarget* t = currentTarget; t && t->bits) {
        t->g->Flush(Gdiplus::FlushIntentionSync);
        GdiFlush();
        blendRadialGlow(t->bits, t->width, t->height, t->clipped ? t->clip : Rect{0, 0, t->width, t->height}, cx,
                        cy, radius, c, alpha);
        return;
    }
    Gdiplus::GraphicsPath path;
    path.AddEllipse(cx - radius, cy - radius, radius * 2, radius * 2);
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetCenterPoint(Gdiplus::PointF(cx, cy));
    brush.SetCenterColor(gdipColour(c, alpha));
    // A single surround colour at alpha 0 applies to the whole outline, so the glow fades from the
    // centre colour to transparent.
    Gdiplus::Color edge = gdipColour(c, 0);
    int count = 1;
    brush.SetSurroundColors(&edge, &count);
    gfx().FillPath(&brush, &path);
}

// Layers of translucent black, each a GDI+ path: drawn once as a sprite of the whole shadow.
void dropShadow(const Rect& r, float radius, float size, int alpha) {
    if (r.width() <= 0 || r.height() <= 0 || !(size >= 1)) return;
    const int reach = int(std::ceil(size / 3)) + 1;
    // The box reaches out by reach on every side, plus size / 2 extra at the bottom, because the
    // layers are shifted down by up to that much.
    const Rect box{r.left - reach, r.top - reach, r.right + reach, r.bottom + reach + int(std::ceil(size / 2))};
    char key[96];
    snprintf(key, sizeof key, "ds|%d|%d|%.3f|%.3f|%d", r.width(), r.height(), double(radius), double(size), alpha);
    drawSprite(key, box.left, box.top, box.width(), box.height(), [&](int ox, int oy) {
        const float left = float(ox + reach), top = float(oy + reach);
        // Below size 12 there is one layer per pixel; from 12 on there are six. For example, size
        // 24 steps by 4 through c = 24, 20, 16, 12, 8 and 4.
        const float step = size < 12 ? 1.0f : size / 6;
        for (float c = size; c >= 1; c -= step) {
            const float grow = c / 3;
            // Each layer is colour 0 at one eighth of alpha, grown by c / 3 on each side and
            // lowered by c / 2. The overlapping layers build up darkest toward the shape.
            fillRoundRectF(left - grow, top - grow + c / 2, float(r.width()) + grow * 2, float(r.height()) + grow * 2,
                           grow + radius, 0, alpha / 8);
        }
    });
}

void skeleton(const Rect& r, float radius) {
    fillRoundRect(r, radius, bgCard);
    if (reduceMotion) return;
    // The width is at least 400. The band centre sweeps from -w/3 to about 1.27w every 1300 ms, so
    // it starts and ends outside the target. With w = 1000 it runs from -333 to 1267.
    const float w = float(std::max(targetWidth(), 400));
    const float phase = float(GetTickCount() % 1300) / 1300.0f;
    const float centre = phase * w * 1.6f - w / 3;
    const float half = float(px(60));
    // The band is 2 x px(60) wide and is cut to r; when there is no overlap, nothing is drawn.
    const Rect band = intersect(r, {int(centre - half), r.top, int(centre + half), r.bottom});
    if (!band.empty()) fillRoundRect(band, 0, bgHover, 140);
    animating = true;
}

void drawText(std::wstring_view text, const Rect& r, int font, Colour c, unsigned flags) {
    if (text.empty()) return;
    HFONT handle = fontHandle(font);
    // DrawText keeps to its rectangle, so the label is a stamp named by all it depends on.
    std::string& key = stampKey;
    key.assign("tx|");
    // The key holds the raw bytes of the UTF-16 text, then the font handle, colour and flags, so
    // any change to these gives a different stamp.
    key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    char tail[64];
    snprintf(tail, sizeof tail, "|%p|%u|%x", static_cast<void*>(handle), unsigned(c), flags);
    key.append(tail);
    drawStamped(key, r, [&] {
        HDC dc = gdiDc();
        HGDIOBJ old = SelectObject(dc, handle);
        SetTextColor(dc, c);
        SetBkMode(dc, TRANSPARENT);
        RECT rc = toRECT(r);
        // DT_NOPREFIX keeps & characters literal instead of turning them into underlined
        // mnemonics.
        DrawTextW(dc, text.data(), int(text.size()), &rc, flags | DT_NOPREFIX);
        SelectObject(dc, old);
    });
}

void drawText(std::string_view utf8, const Rect& r, int font, Colour c, unsigned flags) {
    drawText(widen(utf8), r, font, c, flags);
}

TextSize measureText(int font, std::wstring_view text) {
    // With no target, the screen DC is borrowed for the measurement and released afterwards.
    HDC dc = currentTarget ? currentTarget->dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontHandle(font));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    SelectObject(dc, old);
    if (!currentTarget) ReleaseDC(nullptr, dc);
    return {int(size.cx), int(size.cy)};
}

TextSize measureText(int font, std::string_view utf8) { return measureText(font, widen(utf8)); }

int measureWrapped(std::wstring_view text, int font, int width) {
    HDC dc = currentTarget ? currentTarget->dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontHandle(font));
    // With DT_CALCRECT, DrawTextW only sets rc.bottom to the wrapped height; the width is at least
    // 10.
    RECT rc{0, 0, std::max(width, 10), 0};
    DrawTextW(dc, text.data(), int(text.size()), &rc,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    if (!currentTarget) ReleaseDC(nullptr, dc);
    return int(rc.bottom - rc.top);
}

void clipTo(const Rect& r) {
    HDC dc = gdiDc();
    HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    // SelectClipRgn keeps its own copy of the region, so the handle can be deleted right away.
    SelectClipRgn(dc, region);
    DeleteObject(region);
    gfx().SetClip(Gdiplus::Rect(r.left, r.top, r.width(), r.height()));
    // The clip is recorded so that radialGlow's direct pixel path respects it too.
    currentTarget->clip = r;
    currentTarget->clipped = true;
}

void resetClip() {
    SelectClipRgn(gdiDc(), nullptr);
    gfx().ResetClip();
    currentTarget->clipped = false;
}

int targetWidth() {
    // Whenever mainWindow is set its client width is used, even while another target is being
    // painted; only without it does the current target's width apply.
    if (mainWindow) {
        RECT rc;
        GetClientRect(mainWindow, &rc);
        return int(rc.right - rc.left);
    }
    return currentTarget ? currentTarget->width : 0;
}
