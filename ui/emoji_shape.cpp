/*
 * Turns an emoji sequence into a run of colour-font glyph ids and lays that run out in a square
 * image. shape maps the text to glyphs and applies ligatures, emojiGlyphs runs shape twice and
 * keeps the shorter result, and placeEmoji turns that result into a scale, a baseline and one pen
 * position per glyph.
 */
#include "ui/emoji_shape.h"

#include <algorithm>

#include "ui/emoji_text.h"

namespace {

std::vector<std::uint16_t> shape(const EmojiFont& font, std::u16string_view text) {
    std::vector<std::uint16_t> glyphs;
    for (size_t k = 0; k < text.size(); ++k) {
        const char32_t u = text[k];
        // A high surrogate followed by a low one becomes one supplementary code point; an unpaired
        // surrogate is looked up as its own unit.
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000)
            glyphs.push_back(glyphOf(font, 0x10000 + ((u - 0xD800) << 10) + (text[++k] - 0xDC00)));
        else
            glyphs.push_back(glyphOf(font, u));
    }
    glyphs = applyLigatures(font.ligatures, glyphs);
    std::erase(glyphs, glyphOf(font, 0xFE0F));  // its glyph, where no ligature took it in
    return glyphs;
}

}  // namespace

std::vector<std::uint16_t> emojiGlyphs(const EmojiFont& font, std::u16string_view text) {
    std::vector<std::uint16_t> glyphs = shape(font, text);
    // The form without U+FE0F wins only when strictly shorter, so a tie keeps the glyphs of the
    // text as given.
    if (std::vector<std::uint16_t> plain = shape(font, stripVariationSelectors(text)); plain.size() < glyphs.size())
        glyphs = std::move(plain);
    return glyphs;
}

EmojiPlacement placeEmoji(const EmojiFont& font, const std::vector<std::uint16_t>& glyphs, int n) {
    EmojiPlacement p;
    // A font without a positive em size would divide by zero; the empty placement has scale 0 and
    // no positions.
    if (font.unitsPerEm <= 0) return p;
    p.scale = 0.74f * float(n) / float(font.unitsPerEm);
    float width = 0;
    for (std::uint16_t g : glyphs) {
        p.x.push_back(width);
        width += float(advanceOf(font, g)) * p.scale;
    }
    // A run wider than n gives a negative offset, so it overflows both sides equally.
    const float left = (float(n) - width) / 2;
    for (float& x : p.x) x += left;
    // With n 100, 1000 units per em, ascent 800 and descent 200, scale is 0.074, so the box is 74
    // high, its top is at 13 and the baseline at 13 + 59.2 = 72.2.
    p.baseline = (float(n) - float(font.ascent + font.descent) * p.scale) / 2 + float(font.ascent) * p.scale;
    return p;
}
