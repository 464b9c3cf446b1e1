// The cross-fade of the main window when a dialog closes: the last frame is kept and laid over
// the next frames, fading out over 170 ms, so the dialog does not vanish in one frame.
#pragma once

#include <cstdint>

#include "ui/paint_win.h"

constexpr uint32_t kCrossFadeMs = 170;

// Keeps a copy of `frame` and starts the fade at `now`.
void startCrossFade(const BackBuffer& frame, uint32_t now);
// Over the current target, at the end of a frame: the kept copy with alpha
// (1 - easeOutQuart(elapsed / 170)) x 255, setting `animating`; a size change or the end of
// the time ends the fade. False when no fade runs.
bool blendCrossFade(uint32_t now);
bool crossFadeRunning();
