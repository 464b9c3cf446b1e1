// Glyph outlines from glyf entries: a hand-made simple glyph and a composite of it, the drawing
// steps of contours (also one with no point on the curve, as round emoji have), entries cut
// short or lying about their counts, and the shipped font's face circle when the build has it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ui/emoji_font.h"
#include "ui/glyph_outline.h"

namespace {

std::string bytesOf(std::initializer_list<int> words) {
    std::string out;
    for (int w : words) out += char((w >> 8) & 0xFF), out += char(w & 0xFF);
    return out;
}

// Glyph 1: a triangle (0,0) (100,0) on the curve and (50,80) a control point, flags and
// coordinates in their short and word forms. Glyph 2: glyph 1 moved by (10, -20) and scaled by
// a half. Glyph 3: a composite of itself.
std::map<std::uint16_t, std::string> glyphs() {
    std::map<std::uint16_t, std::string> g;
    g[1] = bytesOf({1, 0, 0, 100, 80, 2, 0}) +                      // one contour ending at point 2, no code
           std::string{char(0x01 | 0x10 | 0x20), char(0x01 | 0x02 | 0x10 | 0x20), char(0x00)} +  // flags
           std::string{char(100)} + bytesOf({-50}) +                 // x: +0 (same), +100 (short), -50 (word)
           bytesOf({80});                                           // y: 0, 0, +80 (word)
    g[2] = bytesOf({-1, 0, 0, 0, 0, 0x0001 | 0x0002 | 0x0008, 1, 10, -20, 0x2000});
    g[3] = bytesOf({-1, 0, 0, 0, 0, 0x0002, 3}) + std::string{0, 0};
    return g;
}

GlyphBytes sourceOf(const std::map<std::uint16_t, std::string>& table) {
    return [&table](std::uint16_t glyph) {
        const auto it = table.find(glyph);
        return it == table.end() ? std::string() : it->second;
    };
}

TEST(GlyphOutline, SimpleAndCompositeGlyphs) {
    const auto table = glyphs();
    std::vector<Contour> contours;
    ASSERT_TRUE(glyphContours(sourceOf(table), 1, contours));
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].size(), 3u);
    const OutlinePoint want[] = {{0, 0, true}, {100, 0, true}, {50, 80, false}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(contours[0][k].x, want[k].x) << k;
        EXPECT_EQ(contours[0][k].y, want[k].y) << k;
        EXPECT_EQ(contours[0][k].onCurve, want[k].onCurve) << k;
    }

    ASSERT_TRUE(glyphContours(sourceOf(table), 2, contours));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0][1].x, 60);   // 100 / 2 + 10
    EXPECT_EQ(contours[0][2].y, 20);   // 80 / 2 - 20

    EXPECT_FALSE(glyphContours(sourceOf(table), 3, contours));  // nests without end
    EXPECT_TRUE(contours.empty());
    ASSERT_TRUE(glyphContours(sourceOf(table), 9, contours));    // no entry: nothing to draw
    EXPECT_TRUE(contours.empty());
}

TEST(GlyphOutline, BrokenEntriesAreRefused) {
    const std::string whole = glyphs()[1];
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        std::map<std::uint16_t, std::string> table{{1, whole.substr(0, cut)}};
        std::vector<Contour> contours;
        EXPECT_FALSE(glyphContours(sourceOf(table), 1, contours)) << cut;
        EXPECT_TRUE(contours.empty()) << cut;
    }
    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"more points than the entry has bytes", bytesOf({1, 0, 0, 0, 0, 0x7FFF, 0})},
        {"contour ends out of order", bytesOf({2, 0, 0, 0, 0, 5, 3, 0}) + std::string(40, '\0')},
        {"instructions past the end", bytesOf({1, 0, 0, 0, 0, 0, 0x7FFF}) + std::string(3, '\0')},
        {"component placed by matching points", bytesOf({-1, 0, 0, 0, 0, 0, 1}) + std::string{0, 0}},
        {"component cut short", bytesOf({-1, 0, 0, 0, 0, 0x0001 | 0x0002, 1, 5})},
    };
    for (const auto& c : cases) {
        std::map<std::uint16_t, std::string> table = glyphs();
        table[5] = c.entry;
        std::vector<Contour> contours;
        EXPECT_FALSE(glyphContours(sourceOf(table), 5, contours)) << c.what;
    }
    // Offsets out of order make loca unusable; short offsets count words.
    EXPECT_TRUE(readGlyphOffsets(bytesOf({0, 8, 4}), false).empty());
    EXPECT_EQ(readGlyphOffsets(bytesOf({0, 8, 8, 20}), false), (std::vector<std::uint32_t>{0, 16, 16, 40}));
    EXPECT_EQ(readGlyphOffsets(bytesOf({0, 0, 0, 300}), true), (std::vector<std::uint32_t>{0, 300}));
}

TEST(GlyphOutline, StepsStartOnTheCurve) {
    // Control point first: the steps start at the next point on the curve.
    const Contour triangle = {{50, 80, false}, {0, 0, true}, {100, 0, true}};
    const std::vector<OutlineStep> steps = contourSteps(triangle);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, OutlineStep::Move);
    EXPECT_EQ(steps[0].x1, 0);
    EXPECT_EQ(steps[1].kind, OutlineStep::Line);
    EXPECT_EQ(steps[1].x1, 100);
    EXPECT_EQ(steps[2].kind, OutlineStep::Quad);
    EXPECT_EQ(steps[2].x1, 50);
    EXPECT_EQ(steps[2].y1, 80);
    EXPECT_EQ(steps[2].x2, 0);

    // Only control points (a circle as round emoji draw it): from between the last and the
    // first, one quadratic piece per control point, back to the start.
    const Contour square = {{0, 0, false}, {10, 0, false}, {10, 10, false}, {0, 10, false}};
    const std::vector<OutlineStep> round = contourSteps(square);
    ASSERT_EQ(round.size(), 5u);
    EXPECT_EQ(round[0].kind, OutlineStep::Move);
    EXPECT_EQ(round[0].x1, 0);
    EXPECT_EQ(round[0].y1, 5);
    const float ends[][2] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    for (size_t k = 1; k < 5; ++k) {
        EXPECT_EQ(round[k].kind, OutlineStep::Quad) << k;
        EXPECT_EQ(round[k].x1, square[k - 1].x) << k;
        EXPECT_EQ(round[k].x2, ends[k - 1][0]) << k;
        EXPECT_EQ(round[k].y2, ends[k - 1][1]) << k;
    }
    EXPECT_TRUE(contourSteps({{1, 1, true}}).empty());
}

#ifdef PZ_EMOJI_TTF
// The face circle of the shipped font's grinning face: one contour of eight control points.
TEST(GlyphOutline, ShippedFontFaceCircle) {
    std::ifstream in(PZ_EMOJI_TTF, std::ios::binary);
    const std::string file(std::istreambuf_iterator<char>(in), {});
    const auto t = [&](const char(&tag)[5]) { return sfntTable(file, sfntTag(tag)); };
    EmojiFont font;
    ASSERT_TRUE(readEmojiFont({t("cmap"), t("COLR"), t("CPAL"), t("head"), t("hhea"), t("hmtx"), t("OS/2"), {}, t("loca")},
                              font));
    const std::string_view glyf = t("glyf");
    const GlyphBytes bytes = [&](std::uint16_t g) {
        std::uint32_t offset = 0, length = 0;
        if (!glyphEntry(font, g, offset, length) || offset > glyf.size() || length > glyf.size() - offset) return std::string();
        return std::string(glyf.substr(offset, length));
    };
    std::vector<Contour> contours;
    ASSERT_TRUE(glyphContours(bytes, 3164, contours));
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].size(), 8u);
    for (const OutlinePoint& p : contours[0]) EXPECT_FALSE(p.onCurve);
    EXPECT_EQ(contours[0][0].x, 0);
    EXPECT_EQ(contours[0][0].y, 86);
    EXPECT_EQ(contours[0][7].x, 150);
    EXPECT_EQ(contours[0][7].y, -64);
    // Every layer of every colour glyph has an outline that reads.
    size_t read = 0;
    for (const ColourLayer& layer : font.layers) read += glyphContours(bytes, layer.glyph, contours);
    EXPECT_EQ(read, font.layers.size());
}
#endif

}  // namespace
