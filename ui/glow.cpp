/*
 * Blends a disc of one colour onto a 32-bit pixel buffer in place, with alpha fading linearly from
 * the centre to the rim, limited to the clip rectangle cut to the buffer; clampIndex turns the
 * disc's float bounds into pixel indices within that area.
 */
#include "ui/glow.h"

#include <algorithm>
#include <cmath>

namespace {

// A float bound to a pixel index within [lo, hi]; NaN and infinities cannot overflow the cast.
int clampIndex(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (!(v < float(hi))) return hi;
    return int(v);
}

}  // namespace

void blendRadialGlow(uint32_t* pixels, int width, int height, const Rect& clip, float cx, float cy, float radius,
                     Colour c, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (!pixels || width <= 0 || height <= 0 || alpha == 0 || !(radius > 0) || !std::isfinite(radius) ||
        !std::isfinite(cx) || !std::isfinite(cy))
        return;
    const Rect area = intersect(clip, {0, 0, width, height});
    if (area.empty()) return;
    const int x0 = clampIndex(std::floor(cx - radius), area.left, area.right);
    // x1 and y1 are exclusive loop ends; the extra 1 keeps the last pixel the disc can touch
    // inside the range before clamping to the area.
    const int x1 = clampIndex(std::ceil(cx + radius) + 1, area.left, area.right);
    const int y0 = clampIndex(std::floor(cy - radius), area.top, area.bottom);
    const int y1 = clampIndex(std::ceil(cy + radius) + 1, area.top, area.bottom);
    const float src[3] = {float(blueOf(c)), float(greenOf(c)), float(redOf(c))};  // pixel byte order
    const float peak = float(alpha) / 255.0f;
    const float inverse = 1.0f / radius;
    for (int y = y0; y < y1; ++y) {
        const float dy = float(y) + 0.5f - cy;
        uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int x = x0; x < x1; ++x) {
            const float dx = float(x) + 0.5f - cx;
            // t is the distance from the pixel's centre over the radius: a is the peak at t = 0,
            // half the peak at t = 0.5, and pixels at or beyond the rim are left alone.
            const float t = std::sqrt(dx * dx + dy * dy) * inverse;
            if (t >= 1.0f) continue;
            const float a = peak * (1.0f - t);
            uint32_t p = row[x];
            // The top byte is carried over unchanged; each low byte moves the fraction a toward
            // the glow colour, rounded, so d = 0, src = 255, a = 0.5 gives 0 + 127.5 + 0.5, stored
            // as 128.
            uint32_t out = p & 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                const float d = float((p >> (8 * k)) & 0xFF);
                out |= uint32_t(d + (src[k] - d) * a + 0.5f) << (8 * k);
            }
            row[x] = out;
        }
    }
}
