#include "ui/draw.h"
#include "ui/qr.h"
#include "ui/units.h"

void drawQr(const QrCode& code, int x, int y, int side) {
    fillRoundRect({x, y, x + side, y + side}, 13 * uiScale, colourFromHex(0xFFFFFF));
    const int n = code.size;
    if (n <= 0 || code.modules.size() < size_t(n) * size_t(n)) return;
    const int m = (side - px(20)) / n;
    if (m <= 0) return;
    const int o = (side - n * m) / 2;
    const Colour black = colourFromHex(0x000000);
    // Each run of dark modules in a row is one rectangle: the same pixels as square by square.
    for (int r = 0; r < n; ++r) {
        const uint8_t* row = code.modules.data() + size_t(r) * size_t(n);
        for (int c = 0; c < n;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < n && row[c]) ++c;
            const int top = y + o + r * m;
            fillRect({x + o + start * m, top, x + o + c * m, top + m}, black);
        }
    }
}
