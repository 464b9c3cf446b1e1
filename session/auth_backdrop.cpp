#include "session/auth_backdrop.h"
#include "ui/draw.h"
#include "ui/theme.h"
#include "ui/units.h"

void paintAuthBackdrop(const Rect& client) {
    fillRect(client, bgRail);
    radialGlow(0.85f * float(client.width()), 0.10f * float(client.height()), float(px(360)), accent,
               isLight ? 0x12 : 0x16);
}
