// Drawing primitives shared by every painter. They draw into the current target (the back
// buffer of the surface being painted); rectangles are in target pixels, radii and widths are
// pixels already scaled. Implemented with GDI and GDI+ (draw_win.cpp).
#pragma once

#include <string_view>

#include "ui/colour.h"
#include "ui/rect.h"

// Text layout flags, with the values of the DrawTextW flags they stand for.
constexpr unsigned TextCenter = 0x1;
constexpr unsigned TextRight = 0x2;
constexpr unsigned TextVCenter = 0x4;
constexpr unsigned TextWordBreak = 0x10;
constexpr unsigned TextSingleLine = 0x20;
constexpr unsigned TextEditControl = 0x2000;
constexpr unsigned TextEndEllipsis = 0x8000;
// One line, vertically centred, cut with an ellipsis; and word-wrapped.
constexpr unsigned TextLine = TextSingleLine | TextVCenter | TextEndEllipsis;
constexpr unsigned TextWrapped = TextWordBreak | TextEditControl | TextEndEllipsis;

void fillRect(const Rect& r, Colour c);
// A divider: (x1, y, x2, y + max(px(1), 1)) filled.
void hline(int x1, int x2, int y, Colour c);
void fillRoundRect(const Rect& r, float radius, Colour c, int alpha = 255);
// The rounded outline inset by width / 2, so it stays inside r.
void strokeRoundRect(const Rect& r, float radius, Colour c, float width, int alpha = 255);
void fillCircle(float cx, float cy, float radius, Colour c, int alpha = 255);
// An ellipse of the given radius filled from `c` at `alpha` in the centre to transparent at
// the edge.
void radialGlow(float cx, float cy, float radius, Colour c, int alpha);
// Layered soft shadow under a rounded rectangle of `size` pixels.
void dropShadow(const Rect& r, float radius, float size, int alpha);
// Loading placeholder: a card fill with a sweeping shimmer (sets `animating`).
void skeleton(const Rect& r, float radius);

struct TextSize {
    int width = 0, height = 0;
};

// Text with a transparent background; `font` is a role of the font table (ui/fonts.h).
void drawText(std::wstring_view text, const Rect& r, int font, Colour c, unsigned flags);
void drawText(std::string_view utf8, const Rect& r, int font, Colour c, unsigned flags);
TextSize measureText(int font, std::wstring_view text);
TextSize measureText(int font, std::string_view utf8);
// Height of the text wrapped at max(width, 10).
int measureWrapped(std::wstring_view text, int font, int width);

// Icon `ic` of the icon table (ui/icons.h) stroked in a size x size box with its top-left at
// (x, y); the stroke is 2.6 / 24 of the size, at least 1.6 pixels. Outside 1..96: nothing.
void drawIcon(int ic, float x, float y, float size, Colour c);

void clipTo(const Rect& r);
void resetClip();

// The width of the current target (the window or popup being painted).
int targetWidth();
