// The server card popover: its painter and height, apart from its opener (nav_paint.h) so the
// card can be drawn into any surface.
#pragma once

#include <cstdint>

#include "ui/rect.h"

struct Overlay;

constexpr int kServerCardWidth = 340;  // design units

// Height in pixels at the current scale for the card's contents; 100 design units for an
// unknown server.
int serverCardHeight(int64_t serverId);

// The card into `r` of the current surface; `overlay` (may be null) is closed by the buttons
// that lead elsewhere.
void paintServerCard(int64_t serverId, const Rect& r, Overlay* overlay);
