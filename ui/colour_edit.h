// The portable arithmetic of the colour editor and the slider (ui/colour_editor_win.cpp,
// ui/controls_win.cpp): colours as 0xRRGGBB, -1 for "off".
#pragma once

#include "ui/colour.h"

// A slider's value for the pointer at x: clamp((x - left) / max(width, 1), 0, 1).
float sliderValueAt(int x, int left, int width);

// The (H, S, L) the editor starts from: the colour's, or (0.6, 0.7, 0.55) when it is -1.
Hsl colourEditorHsl(int colour);
// The colour each slider produces (0xRRGGBB): a hue change keeps at least 0.05 saturation, so
// a grey takes on the hue; the lightness slider stays within 0.08..0.92.
int colourForHue(const Hsl& current, float hue);
int colourForSaturation(const Hsl& current, float saturation);
int colourForLightness(const Hsl& current, float lightness);
