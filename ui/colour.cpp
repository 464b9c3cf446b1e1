/*
 * Converts colours between the packed Colour form and HSL, and blends two colours channel by
 * channel. rgbToHsl reads the channels through redOf, greenOf and blueOf, scaled to 0..1. hslToRgb
 * builds each channel with hueToChannel: red uses the hue plus a third, green the hue itself and
 * blue the hue minus a third. clamp01 and toChannel keep every result within 0..255.
 */
#include "ui/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// std::clamp returns a NaN argument unchanged because both of its comparisons are false, so NaN is
// mapped to 0 first.
double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// std::lround rounds halves away from zero, so 0.5 scales to 127.5 and becomes 128.
int toChannel(double v) {
    return static_cast<int>(std::lround(clamp01(v) * 255.0));
}

// t is wrapped only once, which covers the ±1/3 offsets that hslToRgb adds. The result rises from
// p to q over the first sixth, holds at q until one half, falls back to p by two thirds, and stays
// at p after that. For example, p = 0, q = 1, t = 1/12 gives 0.5.
double hueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

Hsl rgbToHsl(Colour c) {
    const double r = redOf(c) / 255.0, g = greenOf(c) / 255.0, b = blueOf(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2, d = mx - mn;
    // With no spread between channels the colour is a grey, so hue and saturation are both 0.
    if (d == 0) return {0, 0, static_cast<float>(l)};
    const double s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    // The +6 keeps the hue from going negative when red is largest. For example, magenta (255, 0,
    // 255) takes this branch first: (0 - 1) / 1 + 6 = 5, so the hue is 5/6.
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    return {static_cast<float>(h / 6), static_cast<float>(s), static_cast<float>(l)};
}

Colour hslToRgb(float hue, float sat, float light) {
    // Only the fractional part of the hue is kept: 1.25 becomes 0.25 and -0.25 becomes 0.75. An
    // infinite or NaN hue counts as 0.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0.0;
    const double s = clamp01(sat), l = clamp01(light);
    if (s == 0) {
        const int v = toChannel(l);
        return rgb(v, v, v);
    }
    // Example: l = 0.5 and s = 1 give q = 1 and p = 0. With h = 0, red is sampled at t = 1/3,
    // which is on the q plateau (255). Green at t = 0 gives 0. Blue at t = -1/3 wraps to 2/3 and
    // gives p, which is 0.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return rgb(toChannel(hueToChannel(p, q, h + 1.0 / 3)), toChannel(hueToChannel(p, q, h)),
               toChannel(hueToChannel(p, q, h - 1.0 / 3)));
}

Colour blend(Colour a, Colour b, float t) {
    const double k = clamp01(t);
    // k is clamped, so the result never leaves the range between x and y. For example, x = 0, y =
    // 255, k = 0.5 gives 127.5, which rounds to 128.
    auto mix = [k](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * k)); };
    return rgb(mix(redOf(a), redOf(b)), mix(greenOf(a), greenOf(b)), mix(blueOf(a), blueOf(b)));
}
