// Colours as the Windows drawing calls take them (COLORREF layout, 0x00BBGGRR), their
// conversion from and to the 0xRRGGBB form used by settings and colour pickers, HSL, and
// blending.
#pragma once

#include <cstdint>

using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>(c >> 16 & 0xFF); }

// 0xRRGGBB (red in the high byte) to a Colour, and back. Bits above 24 are ignored.
constexpr Colour colourFromHex(std::uint32_t rrggbb) {
    return rgb(static_cast<int>(rrggbb >> 16), static_cast<int>(rrggbb >> 8), static_cast<int>(rrggbb));
}
constexpr std::uint32_t colourToHex(Colour c) {
    return static_cast<std::uint32_t>(redOf(c)) << 16 | static_cast<std::uint32_t>(greenOf(c)) << 8 |
           static_cast<std::uint32_t>(blueOf(c));
}

// Hue, saturation and lightness, each 0..1.
struct Hsl {
    float h, s, l;
};

Hsl rgbToHsl(Colour c);
// Hue wraps around; saturation and lightness are clamped to 0..1 (NaN counts as 0). Each
// channel is rounded to the nearest of 0..255.
Colour hslToRgb(float h, float s, float l);

// Linear per channel from a (t = 0) to b (t = 1), t clamped to 0..1, rounded.
Colour blend(Colour a, Colour b, float t);
