#include <algorithm>

#include "session/auth_backdrop.h"
#include "session/auth_state.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Height of each step's card in design units, as the card is first laid out; the status line
// sits under it. Indexed by AuthStep.
constexpr float kCardHeight[] = {260, 610, 920, 400, 0, 430, 420};

}  // namespace

void paintAuthBackdrop(const Rect& client) {
    const int w = client.width(), h = client.height();
    fillRect(client, bgRail);
    radialGlow(0.85f * float(w), 0.10f * float(h), float(px(360)), accent, isLight ? 0x12 : 0x16);

    const int cardH = px(kCardHeight[std::clamp(int(authStep), 0, 6)]);
    const int cardTop = std::max(px(16), (h - cardH - px(30)) / 2);
    const int top = cardTop + cardH + px(14);
    const StatusLine line = authStatusLine(Net::state(), Net::status());
    const int lw = std::min(px(16) + measureText(fontCaption, std::string_view(line.text)).width, w - px(40));
    const int start = (w - lw) / 2;
    fillCircle(float(start + px(4)), float(top + px(9)), float(px(4)), line.disc);
    drawText(std::string_view(line.text), {start + px(14), top, start + lw, top + px(18)}, fontCaption, textMuted,
             TextLine);
}
