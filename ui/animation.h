// Keyed animation values of the current context and the easing curve painters share.
#pragma once

#include <cstdint>

#include "ui/rect.h"

// t clamped to 0..1, then 1 - (1 - t)^4.
float easeOutQuart(float t);

// The value under `key` moved linearly towards `target` by frameDt / ms (ms is the time of a
// full 0 -> 1 change) without overshooting; a new key starts at 0, and under reduceMotion the
// value jumps. Sets `animating` while short of the target.
float animate(uint64_t key, float target, float ms);

// 0..1: towards 1 while the mouse is inside the surface, in `r` and no dialog is over it.
float hoverAmount(const Rect& r);

// Keys built from a rectangle, and from a rectangle and an id, so that two widgets at the same
// place can keep apart values by mixing in a family constant or their id.
uint64_t rectKey(const Rect& r);
uint64_t rectIdKey(const Rect& r, uint64_t id);

// Drops the keys not used during this frame.
void pruneAnimations();
