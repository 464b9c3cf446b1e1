// Images under Wine: decoding from memory, the flag sprite, and flags drawn into a back buffer
// checked at sample points; the whole sprite and a row of small flags are saved in the
// artifacts folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/country_table.h"
#include "ui/base64.h"
#include "ui/draw.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "tests/windows/win_support.h"

extern const std::string_view flagSpriteBase64;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const BackBuffer& b, int x, int y) {
    const COLORREF c = GetPixel(b.dc, x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

bool matches(Rgb got, Rgb want, int tolerance = 40) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

std::string show(Rgb c) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

int row(const char* code) {
    const int n = countryByCode(code);
    EXPECT_GE(n, 0) << code;
    return n;
}

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kBackdrop{40, 80, 120};

class Flags : public ::testing::Test {
protected:
    BackBuffer buffer;

    void SetUp() override {
        uiScale = 1;
        ensureBackBuffer(buffer, 400, 300);
        TargetScope scope(buffer);
        fillRect({0, 0, 400, 300}, RGB(kBackdrop.r, kBackdrop.g, kBackdrop.b));
    }
    void TearDown() override { freeBackBuffer(buffer); }

    void draw(int index, float x, float y, float w, float h) {
        TargetScope scope(buffer);
        drawFlag(index, x, y, w, h);
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    }
};

// A sample point of a flag, as fractions of its box, and the colour expected there.
struct Sample {
    const char* code;
    float fx, fy;
    Rgb colour;
};

TEST_F(Flags, KnownFlagsHaveTheirColoursAtSamplePoints) {
    const Sample samples[] = {
        {"JP", 0.5f, 0.5f, {188, 0, 45}},    {"JP", 0.1f, 0.12f, kWhite},         // disc, field
        {"DE", 0.5f, 0.15f, kBlack},         {"DE", 0.5f, 0.5f, {255, 0, 0}},     // black, red
        {"DE", 0.5f, 0.85f, {255, 204, 0}},                                       // gold
        {"FR", 0.15f, 0.5f, {0, 0, 145}},    {"FR", 0.5f, 0.5f, kWhite},          // blue, white
        {"FR", 0.85f, 0.5f, {225, 0, 15}},                                        // red
        {"UA", 0.5f, 0.2f, {0, 87, 184}},    {"UA", 0.5f, 0.8f, {255, 215, 0}},   // blue over yellow
    };
    // At the sprite's own size, enlarged, and at a fractional position.
    const float boxes[][4] = {{10, 10, 32, 24}, {60, 10, 128, 96}, {200.5f, 20.25f, 60, 45}};
    for (const auto& box : boxes) {
        for (const Sample& s : samples) {
            SetUp();
            draw(row(s.code), box[0], box[1], box[2], box[3]);
            const int atX = int(box[0] + s.fx * box[2]), atY = int(box[1] + s.fy * box[3]);
            const Rgb got = pixelAt(buffer, atX, atY);
            EXPECT_TRUE(matches(got, s.colour)) << s.code << " at " << s.fx << ", " << s.fy << " in a " << box[2]
                                             << " x " << box[3] << " box: " << show(got);
        }
    }
}

// The cells beside a flag in the sprite must not bleed into its edges when it is enlarged. The
// outermost pixels carry the outline (black at alpha 40, so 215 of 255 remain); away from the
// corners they must be the flag's own colour under it. Neighbours: Japan between Jamaica (black
// at its fly) and Jersey; Germany between Equatorial Guinea (green on top) and Hong Kong (red)
// below; Belgium above Burundi (red on top).
TEST_F(Flags, EdgesShowOnlyTheirOwnCell) {
    const Rgb outlinedWhite{215, 215, 215};
    draw(row("JP"), 20, 20, 128, 96);
    for (const int y : {40, 68, 96}) {
        EXPECT_TRUE(matches(pixelAt(buffer, 20, y), outlinedWhite, 20)) << "left edge at " << y << ": " << show(pixelAt(buffer, 20, y));
        EXPECT_TRUE(matches(pixelAt(buffer, 147, y), outlinedWhite, 20)) << "right edge at " << y << ": " << show(pixelAt(buffer, 147, y));
    }
    draw(row("DE"), 200, 20, 128, 96);
    EXPECT_TRUE(matches(pixelAt(buffer, 264, 20), kBlack, 20)) << show(pixelAt(buffer, 264, 20));
    EXPECT_TRUE(matches(pixelAt(buffer, 264, 115), {215, 172, 0}, 20)) << show(pixelAt(buffer, 264, 115));
    draw(row("BE"), 20, 150, 128, 96);
    EXPECT_TRUE(matches(pixelAt(buffer, 40, 245), kBlack, 20)) << show(pixelAt(buffer, 40, 245));
}

TEST_F(Flags, CornersAreRoundedAndTheOutlineIsFaint) {
    draw(row("FR"), 20, 20, 128, 96);
    // The very corner pixel stays the backdrop; the outermost row and column of the flag are
    // darkened a little, the next ones not.
    EXPECT_TRUE(matches(pixelAt(buffer, 20, 20), kBackdrop, 12)) << show(pixelAt(buffer, 20, 20));
    const Rgb edge = pixelAt(buffer, 84, 20), inside = pixelAt(buffer, 84, 30);
    EXPECT_TRUE(matches(inside, kWhite, 10)) << show(inside);
    EXPECT_TRUE(matches(edge, {215, 215, 215}, 12)) << show(edge);  // white under black at alpha 40
    EXPECT_TRUE(matches(pixelAt(buffer, 20, 60), {0, 0, 122}, 12)) << show(pixelAt(buffer, 20, 60));
    EXPECT_TRUE(matches(pixelAt(buffer, 21, 60), {0, 0, 145}, 6)) << show(pixelAt(buffer, 21, 60));
}

TEST_F(Flags, NoFlagDrawsTheCardPlaceholder) {
    bgCard = RGB(200, 30, 90);
    for (const int index : {-1, -252, kCountryCount, 255, 256, 100000}) {
        SetUp();
        draw(index, 20, 20, 40, 30);
        EXPECT_TRUE(matches(pixelAt(buffer, 40, 35), {200, 30, 90}, 3)) << index << ": " << show(pixelAt(buffer, 40, 35));
        EXPECT_TRUE(matches(pixelAt(buffer, 20, 20), kBackdrop, 40)) << index << ": corner rounded";
        EXPECT_TRUE(matches(pixelAt(buffer, 62, 35), kBackdrop, 0)) << index << ": nothing outside the box";
    }
}

TEST_F(Flags, DrawingStaysInsideTheCurrentClip) {
    {
        TargetScope scope(buffer);
        clipTo({0, 0, 50, 300});
        drawFlag(row("DE"), 20, 20, 64, 48);
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    }
    EXPECT_TRUE(matches(pixelAt(buffer, 40, 25), kBlack, 40)) << show(pixelAt(buffer, 40, 25));
    EXPECT_TRUE(matches(pixelAt(buffer, 60, 25), kBackdrop, 0)) << show(pixelAt(buffer, 60, 25));
}

TEST(Images, TheSpriteDecodesAt512By384WithTheUnusedCellsEmpty) {
    const auto png = base64Decode(flagSpriteBase64, 4u << 20);
    ASSERT_TRUE(png);
    const auto sprite = decodeImage(*png);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetWidth(), 512u);
    EXPECT_EQ(sprite->GetHeight(), 384u);
    Gdiplus::Color c;
    for (int n : {0, 113, kCountryCount - 1}) {
        sprite->GetPixel(n % 16 * 32 + 16, n / 16 * 24 + 12, &c);
        EXPECT_EQ(c.GetA(), 255) << "cell " << n;
    }
    for (int n = kCountryCount; n < 256; ++n) {
        sprite->GetPixel(n % 16 * 32 + 16, n / 16 * 24 + 12, &c);
        EXPECT_EQ(c.GetA(), 0) << "cell " << n;
    }
}

TEST(Images, DecodesTheFormatsGdiplusReadsAndRefusesOtherBytes) {
    // A 2 x 1 PNG (a red and a blue pixel) and a 1 x 1 GIF, in Base64.
    const auto png = base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==", 1024);
    const auto gif = base64Decode("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=", 1024);
    ASSERT_TRUE(png && gif);
    const auto a = decodeImage(*png);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 2u);
    EXPECT_EQ(a->GetHeight(), 1u);
    Gdiplus::Color c;
    a->GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF0000FFu);
    const auto b = decodeImage(*gif);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetWidth(), 1u);

    EXPECT_FALSE(decodeImage(""));
    EXPECT_FALSE(decodeImage("not an image at all"));
    EXPECT_FALSE(decodeImage(png->substr(0, 40)));  // a cut-off PNG
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 131 + 7);
    EXPECT_FALSE(decodeImage(garbage));
}

// Every flag drawn at twice the cell size in its place of the grid, and under it a row of
// flags at 20 x 15 (the first a placeholder), as a dropdown would show them; saved for people
// to look at. At that small size the placeholder is the card colour and Japan's disc is red.
TEST(Images, SavesTheSpriteAndARowOfSmallFlags) {
    const int width = 16 * 68 + 8, height = 16 * 52 + 8 + 40;
    BackBuffer b;
    ensureBackBuffer(b, width, height);
    bgCard = RGB(0x2B, 0x2F, 0x36);
    uiScale = 1;
    {
        TargetScope scope(b);
        fillRect({0, 0, width, height}, RGB(0x1E, 0x21, 0x27));
        for (int n = 0; n < 256; ++n) drawFlag(n, float(8 + n % 16 * 68), float(8 + n / 16 * 52), 64, 48);
        const int small[] = {-1, row("JP"), row("DE"), row("FR"), row("UA"), row("US"), row("GB"), row("BR"),
                             row("KR"), row("CH"), row("NP"), row("AC"), row("TA"), row("XK"), row("AQ")};
        float x = 8;
        for (const int n : small) {
            drawFlag(n, x, float(16 * 52 + 20), 20, 15);
            x += 28;
        }
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    }
    const int rowMiddle = 16 * 52 + 20 + 7;
    EXPECT_EQ(GetPixel(b.dc, 8 + 10, rowMiddle), bgCard) << "the placeholder";
    const COLORREF japan = GetPixel(b.dc, 36 + 10, rowMiddle);
    EXPECT_GT(GetRValue(japan), 180);
    EXPECT_LT(GetGValue(japan), 90);
    Gdiplus::Bitmap out(width, height, PixelFormat32bppRGB);
    {
        Gdiplus::Graphics g(&out);
        HDC dc = g.GetHDC();
        BitBlt(dc, 0, 0, width, height, b.dc, 0, 0, SRCCOPY);
        g.ReleaseHDC(dc);
    }
    freeBackBuffer(b);
    CLSID png;
    ASSERT_TRUE(pngEncoder(png));
    CreateDirectoryW(PZ_ARTIFACTS_DIR, nullptr);
    const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\flags.png";
    EXPECT_EQ(out.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
