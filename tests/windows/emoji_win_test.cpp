// Colour emoji images: drawn in colour with the face the system has or the shipped one, one
// glyph per sequence and centred, and kept in the bounded cache. A strip of them is saved as a
// PNG in the artifacts folder to be looked at.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "chat/emoji_table.h"
#include "tests/windows/win_support.h"
#include "ui/emoji_render_win.h"
#include "ui/emoji_text.h"

namespace {

// What a bitmap holds where it is inked (alpha at least half).
struct Ink {
    int pixels = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    double sumX = 0, sumY = 0;
    double red = 0, green = 0, blue = 0;  // mean colour of the inked pixels
    std::set<int> hues;                   // 30-degree sectors holding at least 2% of them

    double centreX() const { return pixels ? sumX / pixels : -1; }
    double centreY() const { return pixels ? sumY / pixels : -1; }
};

Ink inkOf(Gdiplus::Bitmap& b) {
    Ink ink;
    const int w = int(b.GetWidth()), h = int(b.GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data;
    if (b.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return ink;
    int sectors[12] = {};
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const BYTE*>(data.Scan0) + y * data.Stride;
        for (int x = 0; x < w; ++x) {
            const BYTE* p = row + 4 * x;  // B, G, R, A, not premultiplied
            if (p[3] < 128) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ink.sumX += x + 0.5, ink.sumY += y + 0.5;
            ink.red += p[2], ink.green += p[1], ink.blue += p[0];
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi - lo < 60) continue;  // greys and near-greys have no hue worth counting
            double hue;
            const double d = hi - lo;
            if (hi == p[2]) hue = 60 * std::fmod((p[1] - p[0]) / d + 6, 6.0);
            else if (hi == p[1]) hue = 60 * ((p[0] - p[2]) / d + 2);
            else hue = 60 * ((p[2] - p[1]) / d + 4);
            ++sectors[int(hue / 30) % 12];
        }
    }
    b.UnlockBits(&data);
    if (ink.pixels) ink.red /= ink.pixels, ink.green /= ink.pixels, ink.blue /= ink.pixels;
    for (int s = 0; s < 12; ++s)
        if (sectors[s] * 50 >= ink.pixels && sectors[s] > 0) ink.hues.insert(s);
    return ink;
}

struct EmojiImages : ::testing::Test {
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        setEmojiFontFolder(PZ_FONTS_DIR);
    }
    static inline ULONG_PTR token = 0;
};

constexpr int kSize = 64;

TEST_F(EmojiImages, CommonEmojiAreDrawnInColour) {
    // An apple, a rainbow and a flag: each needs more than one hue, which a monochrome glyph in
    // the text colour never has.
    for (const wchar_t* e : {L"\U0001F34E", L"\U0001F308", L"\U0001F1EB\U0001F1F7"}) {
        Gdiplus::Bitmap* b = emojiImage(e, kSize);
        ASSERT_NE(b, nullptr) << "U+" << std::hex << unsigned(e[0]);
        EXPECT_EQ(b->GetWidth(), UINT(kSize));
        EXPECT_EQ(b->GetHeight(), UINT(kSize));
        EXPECT_EQ(b->GetPixelFormat(), PixelFormat32bppPARGB);
        const Ink ink = inkOf(*b);
        EXPECT_GT(ink.pixels, kSize * kSize / 8) << "U+" << std::hex << unsigned(e[0]);
        EXPECT_GE(ink.hues.size(), 2u) << "U+" << std::hex << unsigned(e[0]);
        // Corners stay transparent: the glyph is drawn on a cleared target.
        Gdiplus::Color corner;
        b->GetPixel(0, 0, &corner);
        EXPECT_EQ(corner.GetA(), 0);
    }
}

// One glyph, centred: a sequence the font did not join would be drawn as several glyphs side
// by side, wider than the box, so its ink would run into both edges.
void expectOneCentredGlyph(const wchar_t* sequence, const char* what) {
    Gdiplus::Bitmap* b = emojiImage(sequence, kSize);
    ASSERT_NE(b, nullptr) << what;
    const Ink ink = inkOf(*b);
    ASSERT_GT(ink.pixels, kSize * kSize / 8) << what;
    EXPECT_GT(ink.left, 0) << what;
    EXPECT_LT(ink.right, kSize - 1) << what;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kSize / 2.0, kSize / 16.0) << what;
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, kSize / 2.0, kSize / 8.0) << what;
}

TEST_F(EmojiImages, ModifiedAndJoinedSequencesAreOneGlyph) {
    const struct {
        const wchar_t* sequence;
        const char* what;
    } cases[] = {
        {L"\U0001F44D\U0001F3FD", "thumbs up, medium skin tone"},
        {L"\U0001F1EB\U0001F1F7", "flag pair"},
        {L"#\uFE0F\u20E3", "keycap"},
        {L"\U0001F469\u200D\U0001F4BB", "woman technologist (joined)"},
        {L"\U0001F468\u200D\U0001F469\u200D\U0001F467", "family of three (joined)"},
        {L"\U0001F3F3\uFE0F\u200D\U0001F308", "rainbow flag (selector and joiner)"},
    };
    for (const auto& c : cases) expectOneCentredGlyph(c.sequence, c.what);

    // The modifier changes the colour: the toned thumb is not the default one.
    const Ink plain = inkOf(*emojiImage(L"\U0001F44D", kSize));
    const Ink toned = inkOf(*emojiImage(L"\U0001F44D\U0001F3FF", kSize));
    EXPECT_GT(std::abs(plain.red - toned.red) + std::abs(plain.green - toned.green), 60);
}

// Every entry of the built-in emoji vocabulary is one sequence the shipped colour face joins
// into one glyph.
TEST_F(EmojiImages, EveryTableEntryIsOneGlyph) {
    int coloured = 0;
    for (const EmojiEntry& e : emojiTable) {
        wchar_t wide[32] = {};
        const int n = MultiByteToWideChar(CP_UTF8, 0, e.emoji, -1, wide, int(std::size(wide)));
        ASSERT_GT(n, 1) << e.name;
        // Some pictures are small or sit low (a droplet, a dash), so only: inked, and within
        // the box rather than spilling over both edges as glyphs side by side would.
        Gdiplus::Bitmap* b = emojiImage(wide, kSize);
        ASSERT_NE(b, nullptr) << e.name;
        const Ink ink = inkOf(*b);
        EXPECT_GT(ink.pixels, kSize * 2) << e.name;
        EXPECT_FALSE(ink.left == 0 && ink.right == kSize - 1) << e.name;
        coloured += !ink.hues.empty();
    }
    // Grey pictures exist (a skull, a ghost), but a face without colour glyphs would draw
    // nearly all of them grey.
    EXPECT_GE(coloured * 10, int(emojiTable.size()) * 9);
}

TEST_F(EmojiImages, VariationSelectorDoesNotMoveTheGlyph) {
    for (const wchar_t* base : {L"\u2764", L"\u263A", L"\u2600"}) {
        const std::wstring selected = std::wstring(base) + L"\uFE0F";
        expectOneCentredGlyph(selected.c_str(), "with U+FE0F");
        const Ink with = inkOf(*emojiImage(selected, kSize));
        const Ink without = inkOf(*emojiImage(base, kSize));
        EXPECT_NEAR(with.centreX(), without.centreX(), 0.5) << "U+" << std::hex << unsigned(base[0]);
        EXPECT_EQ(with.pixels, without.pixels) << "U+" << std::hex << unsigned(base[0]);
    }
}

TEST_F(EmojiImages, RefusesWhatCannotBeAnEmojiImage) {
    const std::wstring tooLong(kEmojiMaxUnits + 1, L'\u2764');
    const struct {
        std::wstring text;
        int size;
        const char* what;
    } cases[] = {
        {L"", kSize, "empty"},
        {tooLong, kSize, "longer than any sequence"},
        {L"\U0001F600", 0, "no pixels"},
        {L"\U0001F600", -3, "negative size"},
        {L"\U0001F600", 100000, "huge size"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emojiImage(c.text, c.size), nullptr) << c.what;
        EXPECT_FALSE(emojiCached(c.text, c.size)) << c.what;
    }
}

TEST_F(EmojiImages, CacheKeepsOneImagePerSequenceAndSizeWithinItsBound) {
    setEmojiCacheBound(3);
    Gdiplus::Bitmap* smile = emojiImage(L"\U0001F600", 32);
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(emojiImage(L"\U0001F600", 32), smile);
    Gdiplus::Bitmap* larger = emojiImage(L"\U0001F600", 48);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, smile);
    EXPECT_EQ(larger->GetWidth(), 48u);

    emojiImage(L"\U0001F34E", 32);
    EXPECT_EQ(emojiImage(L"\U0001F600", 32), smile);  // now the most recent; the 48 px one the oldest
    emojiImage(L"\U0001F308", 32);
    EXPECT_FALSE(emojiCached(L"\U0001F600", 48));
    EXPECT_TRUE(emojiCached(L"\U0001F600", 32));
    EXPECT_TRUE(emojiCached(L"\U0001F34E", 32));
    EXPECT_TRUE(emojiCached(L"\U0001F308", 32));
    setEmojiCacheBound(512);
}

// The strip is also saved for people to look at; the test is that every sequence of it comes
// out as a colour picture.
TEST_F(EmojiImages, EveryEmojiOfTheStripIsDrawnInColour) {
    const wchar_t* row[] = {L"\U0001F600", L"\U0001F34E", L"\u2764\uFE0F", L"\U0001F44D\U0001F3FD",
                            L"\U0001F468\u200D\U0001F469\u200D\U0001F467", L"\U0001F3F3\uFE0F\u200D\U0001F308",
                            L"\U0001F1EB\U0001F1F7", L"#\uFE0F\u20E3"};
    const int count = int(std::size(row)), pad = 8;
    Gdiplus::Bitmap strip(count * (kSize + pad) + pad, kSize + 2 * pad, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&strip);
        g.Clear(Gdiplus::Color(255, 49, 51, 56));
        for (int i = 0; i < count; ++i) {
            Gdiplus::Bitmap* b = emojiImage(row[i], kSize);
            ASSERT_NE(b, nullptr) << i;
            const Ink ink = inkOf(*b);
            EXPECT_GT(ink.pixels, kSize * kSize / 8) << i;
            EXPECT_FALSE(ink.hues.empty()) << i << ": drawn without colour";
            g.DrawImage(b, pad + i * (kSize + pad), pad, kSize, kSize);
        }
    }
    CLSID png;
    ASSERT_TRUE(pngEncoder(png));
    CreateDirectoryW(PZ_ARTIFACTS_DIR, nullptr);
    const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\emoji-strip.png";
    EXPECT_EQ(strip.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
