// An emoji sequence as glyphs of a colour font, placed centred in a square image.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/emoji_font.h"

// The glyphs for the text with the font's ligatures applied here, since some renderers do not
// join sequences with U+200D. Fonts list some sequences with U+FE0F and some without, so both
// forms are tried and the one with fewer glyphs wins; a leftover U+FE0F glyph is dropped.
std::vector<std::uint16_t> emojiGlyphs(const EmojiFont& font, std::u16string_view text);

// Where the glyphs go in an n x n image: the em is 0.74 n, the run centred across and the
// font's ascent plus descent centred down; y grows downwards.
struct EmojiPlacement {
    float scale = 0;     // pixels per design unit
    float baseline = 0;  // y of the baseline
    std::vector<float> x;  // pen position of each glyph
};
EmojiPlacement placeEmoji(const EmojiFont& font, const std::vector<std::uint16_t>& glyphs, int n);
