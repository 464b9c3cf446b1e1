// A colour-emoji font read from its OpenType tables: code points to glyphs (cmap), advances
// (hmtx), the metrics used to centre a glyph, and the COLR/CPAL colour layers of each glyph.
// The tables are outside input: every offset and count is checked against the table's size,
// and a malformed table leaves that part empty (no glyphs, or no colour glyphs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/emoji_ligatures.h"

// A table's tag as a number, as in the font's table directory ('COLR' -> 0x434F4C52).
constexpr std::uint32_t sfntTag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

// The bytes of one table of a whole font file (a single font, not a collection); empty when
// the file has no such table or its directory entry points outside the file.
std::string_view sfntTable(std::string_view file, std::uint32_t tag);

// The family name (name ID 1, Windows platform, English preferred) of a 'name' table; empty
// when there is none or the table is malformed.
std::u16string fontFamilyName(std::string_view nameTable);

// The raw tables the font is read from; a missing one is empty.
struct EmojiFontTables {
    std::string_view cmap, colr, cpal, head, hhea, hmtx, os2, gsub, loca;
};

struct ColourLayer {
    std::uint16_t glyph = 0;
    std::uint16_t palette = 0;  // index into the palette; kTextColour: the text colour
};
constexpr std::uint16_t kTextColour = 0xFFFF;

struct ColourGlyph {
    std::uint16_t glyph = 0;
    std::uint32_t firstLayer = 0, layerCount = 0;
};

struct EmojiFont {
    int unitsPerEm = 0;          // 0: the font cannot be used
    int ascent = 0, descent = 0; // design units above and below the baseline, both positive
    std::string cmap;            // the chosen cmap subtable (format 4 or 12), kept for look-ups
    std::uint16_t cmapFormat = 0;
    std::vector<std::uint16_t> advances;  // by glyph; the last one repeats for higher glyphs
    std::vector<ColourGlyph> colourGlyphs;  // sorted by glyph
    std::vector<ColourLayer> layers;
    std::vector<std::uint32_t> palette;     // palette 0 as 0xAARRGGBB, not premultiplied
    LigatureTable ligatures;
    std::vector<std::uint32_t> glyphOffsets;  // where each glyph lies in glyf (loca); empty without
};

// False (and unitsPerEm 0) when head, hhea or hmtx is missing or malformed; a bad cmap, COLR,
// CPAL, GSUB or loca only leaves its part empty.
bool readEmojiFont(const EmojiFontTables& tables, EmojiFont& out);

// The glyph for a code point, 0 (the missing glyph) when the font has none.
std::uint16_t glyphOf(const EmojiFont& font, char32_t codePoint);

std::uint16_t advanceOf(const EmojiFont& font, std::uint16_t glyph);

// Where the glyph's entry lies in glyf; false when loca does not have the glyph.
bool glyphEntry(const EmojiFont& font, std::uint16_t glyph, std::uint32_t& offset, std::uint32_t& length);

// The colour layers of a glyph, bottom first; empty for a glyph drawn in one colour.
std::vector<ColourLayer> layersOf(const EmojiFont& font, std::uint16_t glyph);
