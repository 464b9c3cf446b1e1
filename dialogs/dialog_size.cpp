/*
 * Turns a dialog kind number and the client size into a placed rectangle. dialogWidth picks the
 * width, and dialogSize adds a height from design values plus what DialogExtras measured.
 * placeDialog centres the result, shifted down by the part of the opening rise that dialogRise
 * says is still left. Most lengths go through px and are capped to the client less px(32).
 */
#include "dialogs/dialog_size.h"

#include <algorithm>

#include "ui/animation.h"
#include "ui/units.h"

namespace {

constexpr uint32_t kRiseMs = 320;

// A design length in px, but never more than the room given; in a narrow window capped(860,
// margin) returns the margin.
int capped(int design, int available) { return std::min(px(float(design)), available); }

}  // namespace

int dialogWidth(int kind, int W) {
    const int margin = W - px(32);
    switch (kind) {
    case 4: case 11: return capped(860, margin);
    case 9: case 14: return capped(640, margin);
    case 12: return capped(760, margin);
    case 13: return W - px(80);
    case 16: return capped(620, margin);
    default: return capped(480, margin);
    }
}

DialogSize dialogSize(int kind, int W, int H, const DialogExtras& x) {
    const int tall = H - px(32);
    int h = 0;
    switch (kind) {
    case 4: case 11: h = capped(660, tall); break;
    case 9: case 12: h = capped(600, tall); break;
    case 14: h = px(470); break;
    case 13: h = H - px(80); break;
    case 16: {
        // An unmeasured profile (0) uses 520. The result is held between 420 and tall, and tall
        // wins when the window is short.
        const int content = x.contentHeight > 0 ? x.contentHeight : px(520);
        h = std::min(std::max(content, px(420)), tall);
        break;
    }
    case 2: h = px(x.creatingCategory ? 250 : 440); break;
    case 5:
        h = px(200) + std::max(x.textHeight, 0);
        if (x.preview) h += px(110);
        if (x.password) {
            h += px(76);
            if (x.twoFactor) h += px(76);
        }
        break;
    case 6: h = px(560); break;
    case 7: h = px(430); break;
    case 10: h = px(390); break;
    case 15: h = px(290); break;
    default: h = px(330); break;  // 1, 3, 8, 18
    }
    // The error line grows the dialog; the channel settings lay it out inside their own height.
    if (x.error && kind != 12) h += px(30);
    return {dialogWidth(kind, W), h};
}

float dialogRise(uint32_t now, uint32_t openTick, bool reduceMotion) {
    if (reduceMotion) return 1;
    // Unsigned subtraction stays right across a tick wraparound: now 100 with openTick 0xFFFFFFF0
    // gives 116 ms elapsed.
    const uint32_t elapsed = now - openTick;
    if (elapsed >= kRiseMs || int32_t(elapsed) < 0) return 1;
    return easeOutQuart(float(elapsed) / float(kRiseMs));
}

Rect placeDialog(const Rect& client, DialogSize size, float rise) {
    const int W = client.width(), H = client.height();
    const int x = client.left + (W - size.width) / 2;
    // The rise offset is px(14) × (1 - rise), rounded: 14 lower at rise 0, 7 at 0.5 and none at 1.
    const int y = client.top + std::max(px(16), (H - size.height) / 2) + int((1 - rise) * float(px(14)) + 0.5f);
    return {x, y, x + size.width, y + size.height};
}
