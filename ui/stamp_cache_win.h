// Drawings that come back frame after frame over the same pixels (a label on its panel, a large
// rounded field) kept as the pixels they produced: when the same drawing is asked for over a
// background equal to the one it was first drawn on, its result is copied back instead of drawn
// again. Exact by construction (GDI and GDI+ give the same result for the same input), unlike a
// blended sprite, so it serves text and shapes too large for the sprite cache.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "ui/rect.h"

// Draws what `render` draws into `r` of the current target, or copies back its earlier result.
// `render` must draw nothing outside `r` and depend on nothing but `key` and the pixels under
// `r`; it is called directly when the target's pixels are not reachable, when `r` leaves the
// target or its clip, or the first time a drawing is seen (most drawings that animate never
// come back).
// `keepAtOnce`: kept on the first sighting, for a key that names a drawing that comes back
// (a message's text); others are kept when seen a second time.
void drawStamped(std::string_view key, const Rect& r, const std::function<void()>& render, bool keepAtOnce = false);

// Forgets every kept result (tests; after a change of fonts or theme).
void clearStamps();
size_t stampsCached();
// Off: every drawing is rendered (tests and benchmarks compare the two).
void setStampsEnabled(bool on);
