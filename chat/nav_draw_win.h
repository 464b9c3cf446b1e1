// Pieces the rail and the sidebar draw alike: the red badge, the rail's selection pill, row
// backgrounds and the hover-morphing rail button. Not an interface of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/colour.h"
#include "ui/rect.h"

constexpr Colour kNavWhite = rgb(255, 255, 255);

// The red count badge anchored 4 px right and 6 px up of the target's bottom-right corner;
// nothing for a count of 0 or less.
void drawCountBadge(const Rect& target, int count);
// The white pill at the window's left edge (half hidden past it), centred on `centreY`;
// nothing below half a pixel.
void drawRailPill(int windowLeft, int centreY, float heightUnits);
// The rounded rail button: `fill` blended from `rest` with the hover amount, radius 24 -> 14.
void drawRailButton(const Rect& r, float h, Colour rest, Colour hoverFill, bool selected);
// A sidebar row's background: the selection tint fading in (with the accent bar) or the hover
// fill; returns the hover amount.
float drawRowBackground(const Rect& box, int64_t id, bool selected);
// The first letters of up to three words of a name, upper-cased.
std::wstring nameInitials(std::string_view name);
