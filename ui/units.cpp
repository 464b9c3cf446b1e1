/*
 * Keeps the display scale and turns design lengths into whole pixels: px(5) at scale 1.5 gives 8.
 */
#include "ui/units.h"

#include <cmath>

float uiScale = 1.0f;

int px(float v) { return static_cast<int>(std::lround(v * uiScale)); }
