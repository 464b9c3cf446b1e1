/*
 * Keeps a copy of one frame in a module-level bitmap and alpha-blends it over later frames until
 * the fade time has passed or the target size has changed. startCrossFade must run before
 * blendCrossFade has anything to draw, and blendCrossFade is meant to run after a frame's own
 * drawing so the copy lands on top. When the fade ends, the running flag clears and the bitmap is
 * freed.
 */
#include "ui/cross_fade_win.h"

#include "ui/animation.h"
#include "ui/ui_context.h"

namespace {

BackBuffer snapshot;
uint32_t fadeStart = 0;
bool running = false;

}  // namespace

void startCrossFade(const BackBuffer& frame, uint32_t now) {
    // A frame with no DC leaves the fade state unchanged.
    if (!frame.dc) return;
    ensureBackBuffer(snapshot, frame.width, frame.height);
    BitBlt(snapshot.dc, 0, 0, frame.width, frame.height, frame.dc, 0, 0, SRCCOPY);
    fadeStart = now;
    running = true;
}

bool blendCrossFade(uint32_t now) {
    if (!running || !currentTarget) return false;
    // Unsigned subtraction still gives the right elapsed time if the tick counter wraps around
    // between now and fadeStart.
    const uint32_t elapsed = now - fadeStart;
    // A changed target size would misalign the copy, so the fade ends rather than blending a frame
    // of the wrong size.
    if (elapsed >= kCrossFadeMs || snapshot.width != currentTarget->width || snapshot.height != currentTarget->height) {
        running = false;
        freeBackBuffer(snapshot);  // a window-sized bitmap, not kept between fades
        return false;
    }
    currentTarget->g->Flush(Gdiplus::FlushIntentionSync);  // GDI+ drawing lands before the blend
    // The alpha falls from full as the eased progress rises; the + 0.5 rounds to the nearest byte.
    const BYTE alpha = BYTE((1 - easeOutQuart(float(elapsed) / kCrossFadeMs)) * 255 + 0.5f);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    GdiAlphaBlend(currentTarget->dc, 0, 0, snapshot.width, snapshot.height, snapshot.dc, 0, 0, snapshot.width,
                  snapshot.height, blend);
    // animating is set while the fade runs, as the header describes.
    animating = true;
    return true;
}

bool crossFadeRunning() { return running; }
