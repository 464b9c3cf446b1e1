// The QR symbol drawn into an off-screen DIB: module size and centring in the white square at
// 96 and 144 dpi, every pixel of the symbol against the module grid, the rounded corners, and
// an empty white square for a text too long to encode.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>

#include "ui/draw.h"
#include "ui/paint_win.h"
#include "ui/qr.h"
#include "ui/units.h"
#include "tests/windows/win_support.h"

namespace {

constexpr Colour kBackdrop = rgb(40, 80, 120);
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kBlack = rgb(0, 0, 0);

// A top-down 32-bit DIB whose pixels the test reads directly.
struct DibSurface {
    BackBuffer buffer;
    const uint32_t* bits = nullptr;

    DibSurface(int w, int h) {
        ensureBackBuffer(buffer, w, h);  // a top-down 32-bit section
        bits = buffer.bits;
    }
    ~DibSurface() { freeBackBuffer(buffer); }

    Colour at(int x, int y) const {
        const uint32_t v = bits[size_t(y) * size_t(buffer.width) + size_t(x)];  // 0x00RRGGBB
        return rgb(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
    }
};

// drawQr at (x, y) over the backdrop.
void paint(DibSurface& s, const QrCode& code, int x, int y, int side) {
    {
        TargetScope scope(s.buffer);
        fillRect({0, 0, s.buffer.width, s.buffer.height}, kBackdrop);
        drawQr(code, x, y, side);
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
}

std::string text(size_t length) {
    std::string s(length, 'a');
    for (size_t i = 0; i < length; ++i) s[i] = char('!' + i * 7 % 90);
    return s;
}

// Inside the square but away from its rounded corners.
bool clearOfCorners(int dx, int dy, int side, int radius) {
    const bool nearX = dx < radius || dx >= side - radius, nearY = dy < radius || dy >= side - radius;
    return !(nearX && nearY);
}

TEST(QrDraw, ModulesAreWholePixelSquaresCentredInTheWhiteSquare) {
    const QrCode code = encodeQr(text(100));
    ASSERT_EQ(code.size, 41);
    const struct {
        float scale;
        int module, offset, symbol;
    } cases[] = {
        {1.0f, 3, 28, 123},  // 96 dpi: (180 - 20) / 41 = 3, (180 - 123) / 2 = 28
        {1.5f, 5, 32, 205},  // 144 dpi: (270 - 30) / 41 = 5, (270 - 205) / 2 = 32
    };
    for (const auto& c : cases) {
        uiScale = c.scale;
        const int side = px(180), x0 = 7, y0 = 11;
        DibSurface s(side + 20, side + 24);
        paint(s, code, x0, y0, side);
        int wrong = 0, margin = 0;
        for (int dy = 0; dy < side; ++dy)
            for (int dx = 0; dx < side; ++dx) {
                const Colour got = s.at(x0 + dx, y0 + dy);
                const int sx = dx - c.offset, sy = dy - c.offset;
                if (sx >= 0 && sy >= 0 && sx < c.symbol && sy < c.symbol) {
                    const bool dark = code.modules[size_t(sy / c.module * code.size + sx / c.module)] != 0;
                    wrong += got != (dark ? kBlack : kWhite);
                } else if (clearOfCorners(dx, dy, side, int(13 * c.scale) + 1)) {
                    margin += got != kWhite;
                }
            }
        EXPECT_EQ(wrong, 0) << "symbol pixels off the module grid at scale " << c.scale;
        EXPECT_EQ(margin, 0) << "margin pixels not white at scale " << c.scale;
        // The finder's outer ring starts exactly at the offset and is one module thick.
        EXPECT_EQ(s.at(x0 + c.offset, y0 + c.offset), kBlack);
        EXPECT_EQ(s.at(x0 + c.offset - 1, y0 + c.offset), kWhite);
        EXPECT_EQ(s.at(x0 + c.offset + c.module, y0 + c.offset + c.module), kWhite);
        // Rounded corners show the backdrop; nothing is drawn outside the square.
        EXPECT_EQ(s.at(x0, y0), kBackdrop);
        EXPECT_EQ(s.at(x0 + side - 1, y0 + side - 1), kBackdrop);
        EXPECT_EQ(s.at(x0 - 1, y0 + side / 2), kBackdrop);
        EXPECT_EQ(s.at(x0 + side, y0 + side / 2), kBackdrop);
        EXPECT_EQ(s.at(x0 + side / 2, y0 + side), kBackdrop);
    }
    uiScale = 1;
}

TEST(QrDraw, TextTooLongForASymbolLeavesTheSquareWhite) {
    uiScale = 1;
    const QrCode code = encodeQr(text(214));
    ASSERT_EQ(code.size, 0);
    DibSurface s(200, 200);
    paint(s, code, 10, 10, 180);
    int notWhite = 0;
    for (int dy = 0; dy < 180; ++dy)
        for (int dx = 0; dx < 180; ++dx)
            if (clearOfCorners(dx, dy, 180, 14)) notWhite += s.at(10 + dx, 10 + dy) != kWhite;
    EXPECT_EQ(notWhite, 0);
    EXPECT_EQ(s.at(10, 10), kBackdrop);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
