// Glyph ligatures read from a font's GSUB table, applied by the program itself: some text
// renderers leave a joined emoji sequence (U+200D) as separate glyphs, so the joined glyph is
// looked up here instead.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

struct Ligature {
    std::vector<std::uint16_t> rest;  // the components after the first
    std::uint16_t glyph = 0;
};

// Every ligature of the table's ligature lookups (type 4, also inside extension lookups),
// by first component.
struct LigatureTable {
    std::map<std::uint16_t, std::vector<Ligature>> byFirst;
};

// False when the table is malformed (what was read before the fault stays).
bool readGsubLigatures(std::string_view gsub, LigatureTable& out);

// The glyphs with the longest ligature at each position put in, left to right.
std::vector<std::uint16_t> applyLigatures(const LigatureTable& table, const std::vector<std::uint16_t>& glyphs);
