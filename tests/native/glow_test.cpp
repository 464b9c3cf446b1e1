// The sign-in backdrop's glow, laid straight onto pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/glow.h"

namespace {

constexpr int kSide = 32;
constexpr uint32_t kGrey = 0xAA404040u;  // 0x40 in every channel, something in the top byte

struct Pixels {
    std::vector<uint32_t> p = std::vector<uint32_t>(kSide * kSide, kGrey);
    uint32_t at(int x, int y) const { return p[size_t(y) * kSide + size_t(x)]; }
    int red(int x, int y) const { return int(at(x, y) >> 16 & 0xFF); }
    void glow(const Rect& clip, float cx, float cy, float radius, int alpha = 255) {
        blendRadialGlow(p.data(), kSide, kSide, clip, cx, cy, radius, rgb(255, 0, 0), alpha);
    }
};

const Rect kAll{0, 0, kSide, kSide};

}  // namespace

TEST(RadialGlow, BrightestInTheCentreFadingToNothingAtTheRadius) {
    Pixels px;
    px.glow(kAll, 16, 16, 10, 128);
    // The centre pixel takes about half the colour (alpha 128): red rises, blue falls.
    EXPECT_NEAR(px.red(16, 16), 0x40 + (255 - 0x40) / 2, 10);
    EXPECT_LT(int(px.at(16, 16) & 0xFF), 0x40);
    for (int x = 17; x < 26; ++x) EXPECT_LE(px.red(x, 16), px.red(x - 1, 16)) << x;  // fades outwards
    EXPECT_GT(px.red(25, 16), 0x40);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{27, 16}, {16, 27}, {5, 5}, {0, 0}, {31, 31}})
        EXPECT_EQ(px.at(x, y), kGrey) << x << "," << y;  // at or past the radius
    EXPECT_EQ(px.at(16, 16) & 0xFF000000u, kGrey & 0xFF000000u);  // the top byte is kept
}

TEST(RadialGlow, TouchesOnlyTheClipAndTheBuffer) {
    Pixels px;
    px.glow({8, 8, 16, 16}, 16, 16, 100);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(px.at(x, y) != kGrey, x >= 8 && x < 16 && y >= 8 && y < 16) << x << "," << y;

    // A centre far outside, a clip past the buffer, and values no caller should pass.
    Pixels off;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    off.glow({-50, -50, 500, 500}, -1000, -1000, 50);
    off.glow(kAll, nan, 16, 10);
    off.glow(kAll, 16, inf, 10);
    off.glow(kAll, 16, 16, nan);
    off.glow(kAll, 16, 16, 0);
    off.glow(kAll, 16, 16, -5);
    off.glow(kAll, 16, 16, 10, 0);
    blendRadialGlow(nullptr, kSide, kSide, kAll, 16, 16, 10, rgb(255, 0, 0), 255);
    for (uint32_t v : off.p) ASSERT_EQ(v, kGrey);

    // A huge radius covers the whole buffer without overflowing the pixel range.
    Pixels huge;
    huge.glow({-50, -50, 500, 500}, 16, 16, 1e30f);
    for (uint32_t v : huge.p) ASSERT_GT(int(v >> 16 & 0xFF), 0x40);
}
