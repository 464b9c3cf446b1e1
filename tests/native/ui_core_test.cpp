// Portable interface pieces: the icon table and its path parser, colours and the palette,
// emoji sequences in UTF-16 text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "ui/colour.h"
#include "ui/emoji_text.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace {

// Segments written back in the path language, with %g numbers, for readable comparisons.
std::string describe(const std::vector<PathSegment>& segs) {
    // The letter comes from "MLCZ"[s.kind], so this relies on Move, Line, Cubic and Close being 0
    // to 3 in that order; %g prints the shortest form, so 2.0 is written "2" and 0.5 "0.5".
    std::string out;
    char buf[32];
    for (const PathSegment& s : segs) {
        // Cubic carries six numbers, Close none, Move and Line two.
        const int n = s.kind == PathSegment::Cubic ? 6 : s.kind == PathSegment::Close ? 0 : 2;
        out += "MLCZ"[s.kind];
        for (int k = 0; k < n; ++k) {
            std::snprintf(buf, sizeof buf, k ? ",%g" : "%g", s.pts[k]);
            out += buf;
        }
    }
    return out;
}

// ---- Icons

TEST(IconTable, EveryIconParsesIntoFiguresInsideTheBox) {
    std::set<std::string> names;
    // The loop starts at 1 to skip IcNone, whose path is empty.
    for (int ic = 1; ic < kIconCount; ++ic) {
        SCOPED_TRACE(iconName(ic));
        names.insert(iconName(ic));
        const std::string_view path = iconPath(ic);
        ASSERT_FALSE(path.empty());
        const auto segs = parseIconPath(path);
        ASSERT_FALSE(segs.empty());
        EXPECT_EQ(segs.front().kind, PathSegment::Move);
        // The generator only writes M, L, C and Z, so the parse must account for every letter.
        size_t letters = 0;
        for (char c : path) letters += c == 'M' || c == 'L' || c == 'C' || c == 'Z';
        EXPECT_EQ(segs.size(), letters);
        for (const PathSegment& s : segs) {
            const int n = s.kind == PathSegment::Cubic ? 6 : s.kind == PathSegment::Close ? 0 : 2;
            // Curve control points may stray slightly outside the outline's box.
            for (int k = 0; k < n; ++k) {
                EXPECT_GE(s.pts[k], -1.0f);
                EXPECT_LE(s.pts[k], 25.0f);
            }
        }
    }
    // Inserting into a set collapses duplicates, so a size of 96 fails if any two icons share a
    // name.
    EXPECT_EQ(names.size(), 96u) << "icon names must be distinct";
}

TEST(IconTable, NamesMatchTheEnumAndOutOfRangeIsEmpty) {
    const std::pair<Ic, const char*> cases[] = {
        {IcNone, "none"},         {IcHash, "hash"},         {IcX, "x"},
        {IcTrash, "trash-2"},     {IcGamepad, "gamepad-2"}, {IcSearch, "search"},
        {IcVolume1, "volume-1"},  {IcSmile, "smile"},       {IcVolume2, "volume-2"},
        {IcMaximize, "maximize-2"}, {IcCodeXml, "code-xml"}, {IcBadgeCheck, "badge-check"},
        {IcRotateCw, "rotate-cw"}, {IcHandshake, "handshake"}, {IcActivity, "activity"},
    };
    for (const auto& [ic, name] : cases) EXPECT_STREQ(iconName(ic), name);
    // IcActivity is 96, so 97 is the first index past the table.
    EXPECT_EQ(IcActivity, 96);
    EXPECT_STREQ(iconPath(IcNone), "");
    // Out-of-range lookups give an empty string, not a null pointer: EXPECT_STREQ fails when one
    // side is null and the other is "".
    for (int ic : {-1, 97, 1000}) {
        EXPECT_STREQ(iconName(ic), "");
        EXPECT_STREQ(iconPath(ic), "");
    }
}

TEST(IconTable, ConvertedOutlinesMatchKnownStrings) {
    EXPECT_STREQ(iconPath(IcHash), "M4,9L20,9M4,15L20,15M10,3L8,21M16,3L14,21");
    EXPECT_STREQ(iconPath(IcX), "M18,6L6,18M6,6L18,18");
    // A circle of radius 8 about (11,11): four quarter arcs starting on the right, clockwise.
    const std::string_view circle = "M19,11C19,15.42,15.42,19,11,19C6.58,19,3,15.42,3,11"
                                    "C3,6.58,6.58,3,11,3C15.42,3,19,6.58,19,11Z";
    // find rather than equality: the circle is only part of the search icon's outline.
    EXPECT_NE(std::string_view(iconPath(IcSearch)).find(circle), std::string_view::npos);
}

TEST(IconPath, ParsesCommandsAndNumbers) {
    // Each case is parsed and written back: "+2" and ".5" are accepted, Z moves the current point
    // back to its figure's start, a line with no figure open gets an implicit move, and a second Z
    // in a row adds nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"M18,6L6,18M6,6L18,18", "M18,6L6,18M6,6L18,18"},
        {"M1,2C3,4,5,6,7.5,-8.25Z", "M1,2C3,4,5,6,7.5,-8.25Z"},
        {"M-1.5,+2L.5,3", "M-1.5,2L0.5,3"},
        // After Z the next figure starts where the closed one began.
        {"M1,1L5,1ZL9,9", "M1,1L5,1ZM1,1L9,9"},
        // A line with no figure open starts one at the current point.
        {"L3,4", "M0,0L3,4"},
        {"M1,1ZZ", "M1,1Z"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(describe(parseIconPath(in)), want) << in;
}

// Whitespace and other stray bytes are skipped; a command whose numbers are malformed or too few
// is dropped whole and reading resumes at the next command letter, so "M1,2C1,2,3,4,5L6,7" loses
// only the five-number curve.
TEST(IconPath, SkipsJunkAndDropsCommandsWithBadNumbers) {
    // Four hundred nines overflow any float.
    const std::string huge = "M" + std::string(400, '9') + ",1L2,2";
    const std::pair<std::string, const char*> cases[] = {
        {"M1,2 L3,4\n", "M1,2L3,4"},
        {"m1,2l3,4", ""},            // lower case is no command here
        {"Mx,1L2,2", "M0,0L2,2"},    // the move is dropped, the rest read as far as it goes
        {"M1", ""},
        {"C1,2,3,4,5", ""},
        {"M1,2C1,2,3,4,5L6,7", "M1,2L6,7"},
        {"M--1,2", ""},
        {"M.,1", ""},
        {"M1e5,2", ""},
        {huge, "M0,0L2,2"},          // overflowing digits are a malformed number
        {std::string("M1,\0" "2L3,4", 9), "M0,0L3,4"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(describe(parseIconPath(in)), want) << in;

    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    // All 256 byte values twice: the bound checks that arbitrary input yields a count of segments
    // proportional to its length.
    EXPECT_LE(parseIconPath(allBytes + allBytes).size(), 2 * allBytes.size());
}

// ---- Colours

TEST(Colour, HexAndChannels) {
    // colourFromHex moves red from the top of 0xRRGGBB into the low byte and drops anything above
    // 24 bits; colourToHex reverses it.
    EXPECT_EQ(colourFromHex(0x123456), 0x563412u);
    EXPECT_EQ(colourToHex(0x563412), 0x123456u);
    EXPECT_EQ(colourFromHex(0xFF123456), 0x563412u);
    const Colour c = rgb(1, 2, 3);
    EXPECT_EQ(redOf(c), 1);
    EXPECT_EQ(greenOf(c), 2);
    EXPECT_EQ(blueOf(c), 3);
}

TEST(Colour, HslKnownValues) {
    struct Case {
        std::uint32_t hex;
        float h, s, l;
    };
    // h, s and l are all fractions of 1, so hue 1/3 is green; each case must also come back to the
    // same hex exactly.
    const Case cases[] = {
        {0xFF0000, 0, 1, 0.5f},           {0x00FF00, 1 / 3.f, 1, 0.5f},  {0x0000FF, 2 / 3.f, 1, 0.5f},
        {0xFF00FF, 5 / 6.f, 1, 0.5f},     {0x000000, 0, 0, 0},           {0xFFFFFF, 0, 0, 1},
        {0x808080, 0, 0, 128 / 255.f},    {0xB94646, 0, 0.45f, 0.5f},
        {0x1B1C20, 0.6333f, 0.0847f, 0.1157f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const Hsl hsl = rgbToHsl(colourFromHex(c.hex));
        EXPECT_NEAR(hsl.h, c.h, 0.002);
        EXPECT_NEAR(hsl.s, c.s, 0.002);
        EXPECT_NEAR(hsl.l, c.l, 0.002);
        EXPECT_EQ(colourToHex(hslToRgb(c.h, c.s, c.l)), c.hex);
    }
}

TEST(Colour, HslRoundTripsAcrossTheCube) {
    // Steps of 15 from 0 reach 255 exactly, so 18 values per channel and 5832 colours, both cube
    // corners included, must survive the round trip unchanged.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const Colour c = rgb(r, g, b);
                const Hsl hsl = rgbToHsl(c);
                ASSERT_EQ(hslToRgb(hsl.h, hsl.s, hsl.l), c) << r << "," << g << "," << b;
            }
}

TEST(Colour, HslClampsAndWraps) {
    // Hue wraps modulo 1 (1.25 and -0.75 both act as 0.25), saturation and lightness clamp to
    // 0..1, NaN inputs give black and an infinite hue acts as 0, red.
    EXPECT_EQ(hslToRgb(1.25f, 1, 0.5f), hslToRgb(0.25f, 1, 0.5f));
    EXPECT_EQ(hslToRgb(-0.75f, 1, 0.5f), hslToRgb(0.25f, 1, 0.5f));
    EXPECT_EQ(hslToRgb(0, 2, 0.5f), colourFromHex(0xFF0000));
    EXPECT_EQ(hslToRgb(0, 1, 1.5f), colourFromHex(0xFFFFFF));
    EXPECT_EQ(hslToRgb(0, 1, -1), colourFromHex(0x000000));
    EXPECT_EQ(hslToRgb(NAN, NAN, NAN), colourFromHex(0x000000));
    EXPECT_EQ(hslToRgb(INFINITY, 1, 0.5f), colourFromHex(0xFF0000));
}

TEST(Colour, BlendPerChannelClampedAndRounded) {
    const Colour a = rgb(10, 200, 0), b = rgb(20, 100, 255);
    // Each channel is a + (b - a) * t rounded: red 10 + 2.5 = 12.5 gives 13, green 200 - 25 = 175,
    // blue 63.75 gives 64; t is clamped to 0..1 and NaN acts as 0.
    EXPECT_EQ(blend(a, b, 0.25f), rgb(13, 175, 64));
    EXPECT_EQ(blend(rgb(0, 0, 0), rgb(255, 255, 255), 0.5f), rgb(128, 128, 128));
    EXPECT_EQ(blend(a, b, -1), a);
    EXPECT_EQ(blend(a, b, 2), b);
    EXPECT_EQ(blend(a, b, NAN), a);
}

// ---- Theme

struct Palette {
    // The 13 theme roles in the order snapshot reads them: 4 is bgHover, 7 text, 8 textDim, 9
    // textMuted, 10 accent.
    Colour roles[13];
    bool light;
    bool operator==(const Palette&) const = default;
};

// applyTheme writes these globals, so a snapshot taken after each call records that call's result.
Palette snapshot() {
    return {{bgRail, bgSidebar, bgContent, bgCard, bgHover, border, divider, text, textDim, textMuted, accent,
             accentHover, onAccent},
            isLight};
}

TEST(Theme, BuiltInThemesAndClampedSettings) {
    struct Case {
        int theme, accent;
        std::uint32_t rail, content, muted, acc, accHover;
        bool light;
    };
    // Both custom colours are -1 here; out-of-range indices clamp to the nearest end (7 and 9 act
    // as Light and Orange, -3 and -1 as Dark and Blue), and the same accent index gives a darker
    // shade on the light theme.
    const Case cases[] = {
        {0, 0, 0x111214, 0x1B1C20, 0x828790, 0x3D8BFF, 0x6BA8FF, false},
        {1, 2, 0x0A0B0D, 0x121418, 0x8A929E, 0x8B6CFF, 0xA993FF, false},
        {2, 3, 0xF2F3F5, 0xFFFFFF, 0x68717D, 0x23925F, 0x2FB67C, true},
        {7, 9, 0xF2F3F5, 0xFFFFFF, 0x68717D, 0xD06D14, 0xF08A2C, true},   // Light, Orange
        {-3, -1, 0x111214, 0x1B1C20, 0x828790, 0x3D8BFF, 0x6BA8FF, false}, // Dark, Blue
        {0, 9, 0x111214, 0x1B1C20, 0x828790, 0xF08A2C, 0xF5A960, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theme << "/" << c.accent);
        applyTheme(c.theme, c.accent, -1, -1);
        EXPECT_EQ(colourToHex(bgRail), c.rail);
        EXPECT_EQ(colourToHex(bgContent), c.content);
        EXPECT_EQ(colourToHex(textMuted), c.muted);
        EXPECT_EQ(colourToHex(accent), c.acc);
        EXPECT_EQ(colourToHex(accentHover), c.accHover);
        EXPECT_EQ(colourToHex(onAccent), 0xFFFFFFu);
        EXPECT_EQ(isLight, c.light);
        // Light themes use the fixed colTooltipLight, dark ones the card colour.
        EXPECT_EQ(tooltipBackground(), c.light ? colTooltipLight : bgCard);
    }
}

// Going back to -1 must restore the built-in table exactly, so a custom colour never lingers into
// a later plain theme.
TEST(Theme, BackToDefaultRestoresTheTable) {
    for (int t = 0; t < kThemeCount; ++t) {
        applyTheme(t, 1, -1, -1);
        const Palette table = snapshot();
        applyTheme(t, 1, 0x3366CC, 0xEE8800);
        EXPECT_FALSE(snapshot() == table);
        applyTheme(t, 1, -1, -1);
        EXPECT_TRUE(snapshot() == table) << t;
    }
    // These values check the state left by the loop's last theme with accent 1.
    EXPECT_EQ(colourToHex(bgRail), 0xF2F3F5u);
    EXPECT_EQ(colourToHex(accent), 0x1394B0u);
}

// A grey tint has no hue, so each tinted role must be a pure grey within half a step of the base
// lightness, while text and textDim keep their table values.
TEST(Theme, GreyCustomThemeKeepsEachShadesLightness) {
    for (int t = 0; t < kThemeCount; ++t) {
        applyTheme(t, 0, -1, -1);
        const Palette base = snapshot();
        for (int grey : {0x808080, 0x000000, 0xFFFFFF}) {
            applyTheme(t, 0, grey, -1);
            const Palette tinted = snapshot();
            for (int k : {0, 1, 2, 3, 4, 5, 6, 9}) {
                SCOPED_TRACE(testing::Message() << "theme " << t << " role " << k);
                const Colour c = tinted.roles[k];
                EXPECT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c));
                EXPECT_NEAR(rgbToHsl(c).l, rgbToHsl(base.roles[k]).l, 0.5 / 255 + 1e-6);
            }
            EXPECT_EQ(tinted.roles[7], base.roles[7]);
            EXPECT_EQ(tinted.roles[8], base.roles[8]);
        }
    }
}

TEST(Theme, CustomThemeTintsTowardsItsHue) {
    applyTheme(0, 0, -1, -1);
    const Palette base = snapshot();
    applyTheme(0, 0, 0x00FF00, -1); // hue 1/3, saturation 1: m = 0.55, m' = 0.4
    const Hsl hover = rgbToHsl(bgHover);
    EXPECT_NEAR(hover.h, 1 / 3.f, 0.02);
    EXPECT_NEAR(hover.s, 0.55 * 0.55, 0.02);
    EXPECT_NEAR(hover.l, rgbToHsl(base.roles[4]).l, 0.5 / 255 + 1e-6);
    const Hsl muted = rgbToHsl(textMuted); // lightness above 0.5: factor 0.35
    EXPECT_NEAR(muted.s, 0.35 * 0.4, 0.02);
    EXPECT_NEAR(muted.h, 1 / 3.f, 0.02);
    // Text and the accent keep their table values under a custom theme colour.
    EXPECT_EQ(text, base.roles[7]);
    EXPECT_EQ(accent, base.roles[10]);

    applyTheme(2, 0, 0x00FF00, -1);
    const Hsl lightBorder = rgbToHsl(border); // lightness above 0.5: 0.35 x 0.55
    EXPECT_NEAR(lightBorder.s, 0.35 * 0.55, 0.03);
    EXPECT_EQ(colourToHex(bgContent), 0xFFFFFFu); // white has no room for a tint
}

TEST(Theme, CustomAccentLightnessAndSaturationLimits) {
    // Pure black: saturation raised to 0.45, lightness to the theme's floor.
    for (int t : {0, 1}) {
        applyTheme(t, 0, -1, 0x000000);
        // 0xB94646 is hsl(0, 0.45, 0.5) in the table above, so on the dark themes the lightness
        // floor is 0.5 and the hover sits at 0.62.
        EXPECT_EQ(colourToHex(accent), 0xB94646u);
        EXPECT_EQ(accentHover, hslToRgb(0, 0.45f, 0.62f));
    }
    applyTheme(2, 0, -1, 0x000000);
    // The light theme uses darker limits: this accent has lightness 0.3 and its hover 0.38.
    EXPECT_EQ(colourToHex(accent), 0x6F2A2Au);
    EXPECT_EQ(accentHover, hslToRgb(0, 0.45f, 0.38f));

    // Lightness 0.9 is pulled down; the hover shade sits above it.
    const int pale = static_cast<int>(colourToHex(hslToRgb(0.6f, 0.8f, 0.9f)));
    const struct {
        int theme;
        float l, hoverL;
    } cases[] = {{0, 0.68f, 0.80f}, {1, 0.68f, 0.80f}, {2, 0.48f, 0.56f}};
    for (const auto& c : cases) {
        applyTheme(c.theme, 0, -1, pale);
        EXPECT_NEAR(rgbToHsl(accent).l, c.l, 0.003) << c.theme;
        EXPECT_NEAR(rgbToHsl(accentHover).l, c.hoverL, 0.003) << c.theme;
        EXPECT_NEAR(rgbToHsl(accent).h, 0.6, 0.01);
    }

    // A dull colour gets at least 0.45 saturation; a vivid one keeps its own.
    applyTheme(0, 0, -1, 0x777788);
    EXPECT_NEAR(rgbToHsl(accent).s, 0.45, 0.01);
    applyTheme(0, 0, -1, 0x2080FF);
    EXPECT_NEAR(rgbToHsl(accent).s, 1.0, 0.01);
}

TEST(Theme, StatusColourAndLabel) {
    applyTheme(1, 0, -1, -1);
    // Matching is exact: a capital letter or a trailing space makes a status unknown, and every
    // unknown status shows as Offline in textMuted, like invisible.
    const struct {
        const char* status;
        Colour colour;
        const char* label;
    } cases[] = {
        {"online", colSuccess, "Online"},       {"idle", colWarning, "Idle"},
        {"dnd", colDanger, "Do not disturb"},   {"invisible", textMuted, "Invisible"},
        {"offline", textMuted, "Offline"},      {"", textMuted, "Offline"},
        {"Online", textMuted, "Offline"},       {"online ", textMuted, "Offline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusColour(c.status), c.colour) << c.status;
        EXPECT_STREQ(statusLabel(c.status), c.label) << c.status;
    }
    // textMuted here is theme 1's table value, the one the invisible and offline cases compared
    // against.
    EXPECT_EQ(colourToHex(textMuted), 0x8A929Eu);
}

TEST(Theme, Names) {
    // Out-of-range indices give empty names rather than clamping as applyTheme does.
    EXPECT_STREQ(themeName(0), "Dark");
    EXPECT_STREQ(themeName(2), "Light");
    EXPECT_STREQ(themeName(3), "");
    EXPECT_STREQ(accentName(2), "Violet");
    EXPECT_STREQ(accentName(4), "Orange");
    EXPECT_STREQ(accentName(-1), "");
}

// ---- Emoji

TEST(Emoji, CodePointRanges) {
    // Boundary pairs on both sides of each range; FE0F, the variation selector, is not an emoji by
    // itself.
    const std::pair<char32_t, bool> cases[] = {
        {0x1F000, true},  {0x1EFFF, false}, {0x1FAFF, true},  {0x1FB00, false}, {0x2600, true},
        {0x27BF, true},   {0x27C0, false},  {0x2190, false},  {0x2194, true},   {0x21AA, true},
        {0x21AB, false},  {0x23E9, true},   {0x23FB, false},  {0x2B05, true},   {0x2B56, false},
        {0xA9, true},     {0xAA, false},    {0xAE, true},     {0x2122, true},   {0x3297, true},
        {0x3298, false},  {0x231A, true},   {0x231C, false},  {'a', false},     {0xFE0F, false},
    };
    for (const auto& [cp, want] : cases)
        EXPECT_EQ(isEmojiCodePoint(cp), want) << std::hex << static_cast<std::uint32_t>(cp);
}

TEST(Emoji, SequenceLengths) {
    // An unpaired surrogate cannot be written in a u"" literal, so it is built from a char16_t.
    const std::u16string lone(1, char16_t(0xD83D));
    const struct {
        const char* what;
        std::u16string text;
        size_t at, want;
    } cases[] = {
        {"keycap with selector", u"1\uFE0F\u20E3", 0, 3},
        {"keycap without selector", u"#\u20E3", 0, 2},
        {"digit alone", u"1", 0, 0},
        {"digit and selector only", u"1\uFE0Fx", 0, 0},
        {"copyright alone", u"\u00A9", 0, 0},
        {"copyright with selector", u"\u00A9\uFE0F", 0, 2},
        {"arrow alone", u"\u2194 ", 0, 0},
        {"text-default base before a joiner", u"\u00A9\u200D\U0001F600", 0, 0},
        {"sun alone", u"\u2600", 0, 1},
        {"sun with selector", u"\u2600\uFE0F", 0, 2},
        {"flag", u"\U0001F1EB\U0001F1F7", 0, 4},
        {"three indicators: the flag", u"\U0001F1EB\U0001F1F7\U0001F1EA", 0, 4},
        {"three indicators: the single one", u"\U0001F1EB\U0001F1F7\U0001F1EA", 4, 2},
        {"family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 0, 11},
        {"joiner then letter", u"\U0001F468\u200Da", 0, 2},
        {"joiner at the end", u"\U0001F468\u200D", 0, 2},
        {"skin-toned thumbs-up", u"\U0001F44D\U0001F3FB", 0, 4},
        {"rainbow flag", u"\U0001F3F3\uFE0F\u200D\U0001F308", 0, 6},
        {"tag sequence", u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", 0, 14},
        {"in the middle", u"hi \U0001F600!", 3, 2},
        {"on the low surrogate", u"\U0001F600", 1, 0},
        {"lone high surrogate at the end", u"ab" + lone, 2, 0},
        {"lone high surrogate before a letter", lone + u"a", 0, 0},
        {"past the end", u"\U0001F600", 5, 0},
        {"letter", u"a", 0, 0},
        {"empty", u"", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(emojiLength(c.text, c.at), c.want) << c.what;
}

TEST(Emoji, SequencesAreBounded) {
    // Forty faces joined: cut after the sixteenth part; the joiner after it starts nothing.
    std::u16string chain = u"\U0001F600";
    for (int k = 0; k < 39; ++k) chain += u"\u200D\U0001F600";
    // Sixteen faces of two units each plus the fifteen joiners between them: 47 units.
    const size_t parts16 = 16 * 2 + 15;
    EXPECT_EQ(emojiLength(chain, 0), parts16);
    // At 47 sits a joiner, which starts nothing; one unit later a new chain begins with 24 faces
    // left, so it is cut at sixteen faces again.
    EXPECT_EQ(emojiLength(chain, parts16), 0u);
    EXPECT_EQ(emojiLength(chain, parts16 + 1), parts16);

    // Selectors without end: cut at the unit bound.
    const std::u16string selectors = u"\U0001F600" + std::u16string(1000, u'\uFE0F');
    // One face and a thousand selectors: cut at kEmojiMaxUnits.
    EXPECT_EQ(emojiLength(selectors, 0), kEmojiMaxUnits);

    // Skin-toned parts joined: five units each after the first, so the unit bound comes first
    // (thirteen parts end exactly at 64 units).
    std::u16string toned = u"\U0001F44D\U0001F3FB";
    for (int k = 0; k < 30; ++k) toned += u"\u200D\U0001F44D\U0001F3FB";
    EXPECT_EQ(emojiLength(toned, 0), kEmojiMaxUnits);
    // At the cut the next unit is a joiner, so nothing starts there.
    EXPECT_EQ(emojiLength(toned, kEmojiMaxUnits), 0u);
}

TEST(Emoji, StripVariationSelectors) {
    // Every FE0F is removed except one directly before 20E3 in a keycap; doubled ones there shrink
    // to one, and joiners and other text stay.
    EXPECT_EQ(stripVariationSelectors(u"\u00A9\uFE0F a\uFE0F\uFE0F\u200D\U0001F600"),
              u"\u00A9 a\u200D\U0001F600");
    EXPECT_EQ(stripVariationSelectors(u""), u"");
    // Keycaps keep theirs; a trailing one goes.
    EXPECT_EQ(stripVariationSelectors(u"#\uFE0F\u20E3 7\uFE0F\uFE0F\u20E3\uFE0F"), u"#\uFE0F\u20E3 7\uFE0F\u20E3");
}

} // namespace
