/*
 * Paints the sign-in background, and for the backdrop adds the connection status disc and its text
 * below where the current step's card would sit.
 */
#include <algorithm>

#include "session/auth_backdrop.h"
#include "session/auth_screen_layout.h"
#include "session/auth_state.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/units.h"

void paintAuthBackground(const Rect& client) {
    fillRect(client, bgRail);
    // The glow centre sits at 85% of the width and 10% of the height. On a 1000 x 800 client area
    // that is (850, 80). The light theme uses a fainter glow.
    radialGlow(0.85f * float(client.width()), 0.10f * float(client.height()), float(px(360)), accent,
               isLight ? 0x12 : 0x16);
}

void paintAuthBackdrop(const Rect& client) {
    paintAuthBackground(client);
    const int w = client.width(), h = client.height();
    const Rect card = authCardLayout(w, h, authCardHeight(authStep), 0, 0).card;
    const StatusLine line = authStatusLine(Net::state(), Net::status());
    const StatusLineLayout at =
        authStatusLayout(w, card.bottom + px(14), measureText(fontCaption, std::string_view(line.text)).width);
    fillCircle(at.discX, at.discY, float(px(4)), line.disc);
    drawText(std::string_view(line.text), at.text, fontCaption, textMuted, TextLine);
}
