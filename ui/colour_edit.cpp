/*
 * Turns editor and slider inputs into 0xRRGGBB integers, going through the COLORREF-layout Colour
 * with colourFromHex and colourToHex.
 */
#include "ui/colour_edit.h"

#include <algorithm>

float sliderValueAt(int x, int left, int width) {
    // The width is raised to at least 1, so a zero or negative width cannot divide by zero.
    return std::clamp(float(x - left) / float(std::max(width, 1)), 0.0f, 1.0f);
}

Hsl colourEditorHsl(int colour) {
    if (colour < 0) return {0.6f, 0.7f, 0.55f};
    return rgbToHsl(colourFromHex(uint32_t(colour)));
}

int colourForHue(const Hsl& c, float hue) { return int(colourToHex(hslToRgb(hue, std::max(c.s, 0.05f), c.l))); }

int colourForSaturation(const Hsl& c, float saturation) { return int(colourToHex(hslToRgb(c.h, saturation, c.l))); }

int colourForLightness(const Hsl& c, float lightness) {
    return int(colourToHex(hslToRgb(c.h, c.s, std::clamp(lightness, 0.08f, 0.92f))));
}
