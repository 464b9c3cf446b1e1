#pragma once
// A soft round glow laid straight onto 32-bit pixels: no drawing library, no temporary buffer.

#include <cstdint>

#include "ui/colour.h"
#include "ui/rect.h"

// pixels: top-down rows of `width` 32-bit pixels (0x00RRGGBB, as a DIB section holds them).
// The glow is colour c at `alpha` (0-255) in the centre and fades linearly to nothing at
// `radius`; it is laid over the pixels inside clip (cut to the buffer) and nowhere else.
void blendRadialGlow(uint32_t* pixels, int width, int height, const Rect& clip, float cx, float cy, float radius,
                     Colour c, int alpha);
