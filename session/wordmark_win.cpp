// The product name drawn as the two-colour wordmark, and the three bouncing dots that say
// something is under way.
#include <windows.h>

#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"

void drawWordmark(int x, int y, int height) {
    constexpr std::string_view first = "Parl", second = "enza";
    const int firstWidth = measureText(fontDisplayBlack, first).width;
    const int secondWidth = measureText(fontDisplayBlack, second).width;
    // The boxes reach a little past the measured widths so overhanging glyph edges stay whole.
    constexpr unsigned oneLine = TextSingleLine | TextVCenter;
    drawText(first, {x, y, x + firstWidth + height, y + height}, fontDisplayBlack, accent, oneLine);
    drawText(second, {x + firstWidth, y, x + firstWidth + secondWidth + height, y + height}, fontDisplayBlack, text,
             oneLine);
}

void bouncingDots(int x, int y, Colour colour) {
    const uint32_t tick = GetTickCount();
    const float s = uiScale;
    for (int i = 0; i < 3; ++i)
        fillCircle(float(x) + 3 * s + 7 * s * float(i), float(y) - 3 * s * bouncingDotLift(tick, i), 2.5f * s, colour);
    animating = true;
}
