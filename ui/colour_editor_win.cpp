// The colour editor: a swatch and hue, saturation and lightness sliders, the hue slider
// covered by a rainbow bar.
#include <algorithm>

#include "ui/colour_edit.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

using namespace widgetsWin;

namespace {

// A rounded bar filled with the hue circle: red, yellow, green, cyan, blue, magenta, red.
void rainbowBar(float x, float y, float w, float h, float radius) {
    if (w <= 0 || h <= 0) return;
    Gdiplus::GraphicsPath path;
    roundRectPath(path, x, y, w, h, radius);
    // The brush spans one pixel more on each side, so its wrap-around never shows at the ends.
    Gdiplus::LinearGradientBrush brush(Gdiplus::PointF(x - 1, y), Gdiplus::PointF(x + w + 1, y),
                                       Gdiplus::Color(255, 255, 0, 0), Gdiplus::Color(255, 255, 0, 0));
    const Gdiplus::Color colours[7] = {
        Gdiplus::Color(255, 255, 0, 0),   Gdiplus::Color(255, 255, 255, 0), Gdiplus::Color(255, 0, 255, 0),
        Gdiplus::Color(255, 0, 255, 255), Gdiplus::Color(255, 0, 0, 255),   Gdiplus::Color(255, 255, 0, 255),
        Gdiplus::Color(255, 255, 0, 0)};
    const Gdiplus::REAL stops[7] = {0.0f, 1.0f / 6, 1.0f / 3, 0.5f, 2.0f / 3, 5.0f / 6, 1.0f};
    brush.SetInterpolationColors(colours, stops, 7);
    brush.SetWrapMode(Gdiplus::WrapModeTileFlipX);
    currentTarget->g->FillPath(&brush, &path);
}

// A slider's fill colour; black would read as "the accent" (0), so it is kept one step away.
Colour nonZero(Colour c) { return c ? c : rgb(0, 0, 1); }

}  // namespace

int colourEditor(int x, int y, int width, int colour, std::function<void(int)> onChange) {
    const float s = uiScale;
    const Rect swatch{x, y, x + px(56), y + px(56)};
    if (colour < 0) {
        fillRoundRect(swatch, 12 * s, bgCard);
        drawText(std::string_view("Off"), swatch, fontLabel, textMuted, TextLine | TextCenter);
    } else {
        fillRoundRect(swatch, 12 * s, colourFromHex(uint32_t(colour)));
    }
    strokeRoundRect(swatch, 12 * s, border, 1);

    const Hsl hsl = colourEditorHsl(colour);
    const int left = x + px(72), right = x + width;
    const auto changed = [onChange](auto make) -> std::function<void(float)> {
        if (!onChange) return {};
        return [onChange, make](float v) { onChange(make(v)); };
    };
    const Rect hueRect{left, y - px(4), right, y + px(22)};
    slider(hueRect, hsl.h, changed([hsl](float v) { return colourForHue(hsl, v); }), hslToRgb(hsl.h, 1, 0.5f));
    slider({left, y + px(18), right, y + px(40)}, hsl.s,
           changed([hsl](float v) { return colourForSaturation(hsl, v); }), nonZero(hslToRgb(hsl.h, hsl.s, hsl.l)));
    slider({left, y + px(38), right, y + px(60)}, hsl.l,
           changed([hsl](float v) { return colourForLightness(hsl, v); }), nonZero(hslToRgb(hsl.h, hsl.s, hsl.l)));

    // The rainbow over the hue slider, with its own thumb at the hue.
    rainbowBar(float(left), float(y + px(5)), float(right - left), float(px(8)), 4 * s);
    const float thumbX = float(left) + float(right - left) * std::clamp(hsl.h, 0.0f, 1.0f);
    const float thumbY = float(y + px(5)) + float(px(8)) / 2;
    fillCircle(thumbX, thumbY, 8 * s, kWhite);
    fillCircle(thumbX, thumbY, 5 * s, hslToRgb(hsl.h, 1, 0.5f));
    return px(66);
}
