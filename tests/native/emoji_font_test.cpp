// The colour-emoji font's tables: the shipped font itself (unpacked by the build; skipped when
// the build has no such file), and a small hand-made font whose tables are then cut short or
// given offsets and counts that point outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ui/emoji_font.h"
#include "ui/emoji_shape.h"

namespace {

// Big-endian writing, and patching at a byte offset.
struct Out {
    std::string s;
    Out& u16(std::uint32_t v) { return s += char(v >> 8), s += char(v & 0xFF), *this; }
    Out& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Out& zeros(size_t n) { return s.append(n, '\0'), *this; }
};
void put16(std::string& s, size_t at, std::uint32_t v) { s[at] = char(v >> 8), s[at + 1] = char(v & 0xFF); }
void put32(std::string& s, size_t at, std::uint32_t v) { put16(s, at, v >> 16), put16(s, at + 2, v & 0xFFFF); }

// Format 4: U+2600..U+2601 through the glyph array (glyphs 7 and 0), U+2764 by delta (glyph 6).
std::string cmapFormat4() {
    Out o;
    o.u16(4).u16(0).u16(0);           // format, length (set below), language
    o.u16(6).u16(4).u16(1).u16(2);    // three segments, search fields
    o.u16(0x2601).u16(0x2764).u16(0xFFFF).u16(0);         // ends, pad
    o.u16(0x2600).u16(0x2764).u16(0xFFFF);                // starts
    o.u16(0).u16(std::uint16_t(6 - 0x2764)).u16(1);       // deltas
    o.u16(6).u16(0).u16(0);           // range offsets: the first reaches the glyph array below
    o.u16(7).u16(0);                  // glyph array
    put16(o.s, 2, std::uint32_t(o.s.size()));
    return o.s;
}

// Format 12: U+1F600..U+1F602 to glyphs 10..12, U+2764 to glyph 6.
std::string cmapFormat12() {
    Out o;
    o.u16(12).u16(0).u32(16 + 24).u32(0).u32(2);
    o.u32(0x2764).u32(0x2764).u32(6);
    o.u32(0x1F600).u32(0x1F602).u32(10);
    return o.s;
}

std::string cmapWith(const std::vector<std::pair<std::uint16_t, std::string>>& subtables) {
    Out o;
    o.u16(0).u16(std::uint16_t(subtables.size()));
    size_t at = 4 + 8 * subtables.size();
    for (const auto& [encoding, sub] : subtables) o.u16(3).u16(encoding).u32(std::uint32_t(at)), at += sub.size();
    for (const auto& [encoding, sub] : subtables) o.s += sub;
    return o.s;
}

struct Fixture {
    std::string cmap = cmapWith({{1, cmapFormat4()}, {10, cmapFormat12()}});
    // Glyph 10 is two layers: glyph 11 in palette colour 1, glyph 12 in the text colour.
    std::string colr = Out{}.u16(0).u16(1).u32(14).u32(20).u16(2).u16(10).u16(0).u16(2)
                           .u16(11).u16(1).u16(12).u16(0xFFFF).s;
    std::string cpal = Out{}.u16(0).u16(2).u16(1).u16(2).u32(14).u16(0)
                           .u32(0x102030FF).u32(0xC0B0A080).s;  // B G R A each
    std::string head = Out{}.zeros(18).u16(1000).zeros(34).s;
    std::string hhea = Out{}.u32(0x10000).u16(800).u16(std::uint16_t(-200)).zeros(26).u16(2).s;
    std::string hmtx = Out{}.u16(500).u16(0).u16(1200).u16(0).s;
    std::string os2 = Out{}.zeros(62).u16(0).zeros(4).u16(750).u16(std::uint16_t(-250)).zeros(2).u16(900).u16(300).s;
    std::string gsub;
    std::string loca = Out{}.u16(0).u16(5).u16(5).s;  // short offsets (head says so): glyph 0 has 10 bytes

    EmojiFontTables tables() const { return {cmap, colr, cpal, head, hhea, hmtx, os2, gsub, loca}; }
};

TEST(EmojiFont, HandMadeTablesAreRead) {
    Fixture f;
    EmojiFont font;
    ASSERT_TRUE(readEmojiFont(f.tables(), font));
    EXPECT_EQ(font.unitsPerEm, 1000);
    EXPECT_EQ(font.ascent, 900);  // the Windows values unless the font asks for the typographic ones
    EXPECT_EQ(font.descent, 300);
    EXPECT_EQ(advanceOf(font, 0), 500);
    EXPECT_EQ(advanceOf(font, 1), 1200);
    EXPECT_EQ(advanceOf(font, 40), 1200);
    EXPECT_EQ(font.cmapFormat, 12);
    EXPECT_EQ(glyphOf(font, 0x1F601), 11);
    EXPECT_EQ(glyphOf(font, 0x2764), 6);
    EXPECT_EQ(glyphOf(font, 0x1F603), 0);

    const std::vector<ColourLayer> layers = layersOf(font, 10);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].glyph, 11);
    EXPECT_EQ(font.palette.at(layers[0].palette), 0x80A0B0C0u);
    EXPECT_EQ(layers[1].palette, kTextColour);
    EXPECT_TRUE(layersOf(font, 11).empty());
    std::uint32_t offset = 1, length = 1;
    ASSERT_TRUE(glyphEntry(font, 0, offset, length));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(length, 10u);
    ASSERT_TRUE(glyphEntry(font, 1, offset, length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(glyphEntry(font, 2, offset, length));

    f.os2[62 + 1] = char(0x80);  // fsSelection: use the typographic values
    ASSERT_TRUE(readEmojiFont(f.tables(), font));
    EXPECT_EQ(font.ascent, 750);
    EXPECT_EQ(font.descent, 250);
    f.os2.clear();  // no OS/2: those of hhea
    ASSERT_TRUE(readEmojiFont(f.tables(), font));
    EXPECT_EQ(font.ascent, 800);
    EXPECT_EQ(font.descent, 200);
}

TEST(EmojiFont, Format4MapsTheFirstPlaneOnly) {
    Fixture f;
    f.cmap = cmapWith({{1, cmapFormat4()}});
    EmojiFont font;
    ASSERT_TRUE(readEmojiFont(f.tables(), font));
    EXPECT_EQ(font.cmapFormat, 4);
    const struct {
        char32_t cp;
        std::uint16_t glyph;
    } cases[] = {{0x2600, 7}, {0x2601, 0}, {0x2764, 6}, {0x2765, 0}, {0x25FF, 0}, {0x1F600, 0}, {0x12764, 0}};
    for (const auto& c : cases) EXPECT_EQ(glyphOf(font, c.cp), c.glyph) << std::hex << unsigned(c.cp);
}

// Each fault must leave the part it hits empty and the rest as it was, without reading outside
// the tables (the native tests run under AddressSanitizer).
TEST(EmojiFont, MalformedTablesGiveNothingRatherThanGarbage) {
    enum Expect { Unusable, NoColour, NoCmap };
    const struct {
        const char* what;
        std::function<void(Fixture&)> spoil;
        Expect expect;
    } cases[] = {
        {"head cut short", [](Fixture& f) { f.head.resize(19); }, Unusable},
        {"no units per em", [](Fixture& f) { put16(f.head, 18, 0); }, Unusable},
        {"more metrics than hmtx holds", [](Fixture& f) { put16(f.hhea, 34, 0xFFFF); }, Unusable},
        {"hmtx cut short", [](Fixture& f) { f.hmtx.resize(7); }, Unusable},
        {"no metrics", [](Fixture& f) { put16(f.hhea, 34, 0); }, Unusable},
        {"base records past the end", [](Fixture& f) { put32(f.colr, 4, 0xFFFFFFF0); }, NoColour},
        {"layer records past the end", [](Fixture& f) { put32(f.colr, 8, 0xFFFFFFFF); }, NoColour},
        {"huge base count", [](Fixture& f) { put16(f.colr, 2, 0xFFFF); }, NoColour},
        {"huge layer count", [](Fixture& f) { put16(f.colr, 12, 0xFFFF); }, NoColour},
        {"glyph with layers beyond the list", [](Fixture& f) { put16(f.colr, 16, 1); }, NoColour},
        {"layer colour not in the palette", [](Fixture& f) { put16(f.colr, 22, 2); }, NoColour},
        {"unknown COLR version", [](Fixture& f) { put16(f.colr, 0, 7); }, NoColour},
        {"no palette", [](Fixture& f) { f.cpal.clear(); }, NoColour},
        {"colour records past the end", [](Fixture& f) { put32(f.cpal, 8, 0x7FFFFFFF); }, NoColour},
        {"palette beyond its records", [](Fixture& f) { put16(f.cpal, 12, 0xFFFF); }, NoColour},
        {"huge palette", [](Fixture& f) { put16(f.cpal, 2, 0xFFFF); }, NoColour},
        {"subtable past the end", [](Fixture& f) { f.cmap = cmapWith({{10, cmapFormat12()}}), put32(f.cmap, 8, 0xFFFFFFF0); }, NoCmap},
        {"huge group count", [](Fixture& f) { f.cmap = cmapWith({{10, cmapFormat12()}}), put32(f.cmap, 12 + 12, 0x7FFFFFFF); }, NoCmap},
        {"subtable longer than the table", [](Fixture& f) { f.cmap = cmapWith({{10, cmapFormat12()}}), put32(f.cmap, 12 + 4, 4000); }, NoCmap},
        {"huge segment count", [](Fixture& f) { f.cmap = cmapWith({{1, cmapFormat4()}}), put16(f.cmap, 12 + 6, 0xFFFE); }, NoCmap},
        {"range offset past the end", [](Fixture& f) { f.cmap = cmapWith({{1, cmapFormat4()}}), put16(f.cmap, 12 + 34, 0xFFF0); }, NoCmap},
        {"only a symbol encoding", [](Fixture& f) { f.cmap = cmapWith({{0, cmapFormat12()}}); }, NoCmap},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.spoil(f);
        EmojiFont font;
        const bool read = readEmojiFont(f.tables(), font);
        EXPECT_EQ(read, c.expect != Unusable) << c.what;
        if (!read) continue;
        EXPECT_EQ(layersOf(font, 10).empty(), c.expect == NoColour) << c.what;
        EXPECT_EQ(glyphOf(font, c.expect == NoCmap ? 0x2600 : 0x1F601) != 0, c.expect != NoCmap) << c.what;
        EXPECT_EQ(advanceOf(font, 1), 1200) << c.what;
    }
}

// Every length of each table: a look-up gives the right answer or nothing, never another glyph
// or colour.
TEST(EmojiFont, EveryTruncationIsSafe) {
    const Fixture whole;
    for (std::string Fixture::*table : {&Fixture::cmap, &Fixture::colr, &Fixture::cpal, &Fixture::os2}) {
        for (size_t cut = 0; cut < (whole.*table).size(); ++cut) {
            Fixture f;
            (f.*table).resize(cut);
            EmojiFont font;
            ASSERT_TRUE(readEmojiFont(f.tables(), font)) << cut;
            for (char32_t cp : {0x1F600, 0x2764, 0x2600}) {
                const std::uint16_t g = glyphOf(font, cp);
                EXPECT_TRUE(g == 0 || g == (cp == 0x1F600 ? 10 : cp == 0x2764 ? 6 : 7)) << cut;
            }
            const std::vector<ColourLayer> layers = layersOf(font, 10);
            EXPECT_TRUE(layers.empty() || (layers.size() == 2 && font.palette.at(1) == 0x80A0B0C0u)) << cut;
        }
    }
}

std::string bytesOf(std::initializer_list<std::uint16_t> words) {
    Out o;
    for (std::uint16_t w : words) o.u16(w);
    return o.s;
}

TEST(EmojiFont, FamilyNameAndTableDirectory) {
    // A Macintosh record first, then the Windows one in English.
    const std::string name = bytesOf({0, 2, 30, 1, 0, 0, 1, 2, 0, 3, 1, 0x409, 1, 4, 2, 0x4142, 0x0041, 0x0062});
    EXPECT_EQ(fontFamilyName(name), u"Ab");
    for (size_t cut = 0; cut < name.size(); ++cut) EXPECT_EQ(fontFamilyName(name.substr(0, cut)), u"") << cut;
    std::string pastEnd = name;
    put16(pastEnd, 4, 0xFFF0);  // strings offset
    EXPECT_EQ(fontFamilyName(pastEnd), u"");

    // Two tables; the second one's offset points past the file.
    Out file;
    file.u32(0x10000).u16(2).zeros(6);
    file.u32(sfntTag("head")).u32(0).u32(44).u32(4);
    file.u32(sfntTag("COLR")).u32(0).u32(0xFFFFFFF0).u32(32);
    file.u32(0xCAFEF00D);
    EXPECT_EQ(sfntTable(file.s, sfntTag("head")), file.s.substr(44, 4));
    EXPECT_EQ(sfntTable(file.s, sfntTag("COLR")), "");
    EXPECT_EQ(sfntTable(file.s, sfntTag("cmap")), "");
    put16(file.s, 4, 0xFFFF);  // more tables than the file holds
    EXPECT_EQ(sfntTable(file.s, sfntTag("cmap")), "");
    EXPECT_EQ(sfntTable(file.s.substr(0, 30), sfntTag("head")), "");
}

#ifdef PZ_EMOJI_TTF
// The shipped font, its figures checked against what its tables hold.
struct ShippedFont : ::testing::Test {
    static void SetUpTestSuite() {
        std::ifstream in(PZ_EMOJI_TTF, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
        const auto t = [](const char(&tag)[5]) { return sfntTable(file, sfntTag(tag)); };
        readOk = readEmojiFont({t("cmap"), t("COLR"), t("CPAL"), t("head"), t("hhea"), t("hmtx"), t("OS/2"), t("GSUB"),
                                t("loca")},
                               font);
    }
    static inline std::string file;
    static inline EmojiFont font;
    static inline bool readOk = false;
};

TEST_F(ShippedFont, GlyphsLayersAndColours) {
    ASSERT_TRUE(readOk) << PZ_EMOJI_TTF;
    EXPECT_EQ(fontFamilyName(sfntTable(file, sfntTag("name"))), u"Twemoji Mozilla");
    EXPECT_EQ(font.unitsPerEm, 512);
    EXPECT_EQ(font.ascent, 448);  // its OS/2 asks for the typographic values
    EXPECT_EQ(font.descent, 64);
    EXPECT_EQ(font.cmapFormat, 12);
    EXPECT_EQ(glyphOf(font, 0x1F34E), 323);  // red apple
    EXPECT_EQ(glyphOf(font, 0x1F600), 884);
    EXPECT_EQ(glyphOf(font, 0x2764), 167);
    EXPECT_EQ(glyphOf(font, 0x41), 0);
    EXPECT_EQ(glyphOf(font, 0x10FFFF), 0);

    // The apple: red body, green leaf, brown stem.
    const std::vector<ColourLayer> apple = layersOf(font, 323);
    ASSERT_EQ(apple.size(), 3u);
    const std::uint32_t colours[] = {0xFFDD2E44, 0xFF77B255, 0xFF662113};
    const std::uint16_t glyphs[] = {3414, 3415, 3416};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(apple[k].glyph, glyphs[k]) << k;
        EXPECT_EQ(font.palette.at(apple[k].palette), colours[k]) << k;
    }
    EXPECT_TRUE(layersOf(font, glyphOf(font, 0xFE0F)).empty());
}

TEST_F(ShippedFont, SequencesBecomeOneColourGlyphCentred) {
    ASSERT_TRUE(readOk) << PZ_EMOJI_TTF;
    const char16_t* sequences[] = {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"\U0001F1EB\U0001F1F7",
                                   u"#\uFE0F\u20E3", u"\U0001F44D\U0001F3FD", u"\U0001F3F3\uFE0F\u200D\U0001F308"};
    for (const char16_t* s : sequences) {
        const std::vector<std::uint16_t> glyphs = emojiGlyphs(font, s);
        ASSERT_EQ(glyphs.size(), 1u) << int(s[0]);
        EXPECT_FALSE(layersOf(font, glyphs[0]).empty()) << int(s[0]);
    }
    // With or without the selector: the same glyph.
    EXPECT_EQ(emojiGlyphs(font, u"\u2764\uFE0F"), std::vector<std::uint16_t>{167});
    EXPECT_EQ(emojiGlyphs(font, u"\u2764"), std::vector<std::uint16_t>{167});

    const EmojiPlacement p = placeEmoji(font, {323}, 64);
    EXPECT_FLOAT_EQ(p.scale, 0.74f * 64 / 512);
    ASSERT_EQ(p.x.size(), 1u);
    EXPECT_FLOAT_EQ(p.x[0], (64 - 512 * p.scale) / 2);
    EXPECT_FLOAT_EQ(p.baseline, 32 + (448 - 64) / 2.f * p.scale);
}
#endif

}  // namespace
