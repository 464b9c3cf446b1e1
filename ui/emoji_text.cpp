/*
 * Finds where an emoji sequence starts and ends in UTF-16 text and strips U+FE0F for rendering.
 * emojiLength decides the length by the kind of the first character: a keycap digit, a
 * regional-indicator flag, or a base followed by extenders and joined parts. Both of its bounds,
 * the UTF-16 unit count and the joined-part count, are checked as it goes. Lone or broken
 * surrogates never count as part of a sequence.
 */
#include "ui/emoji_text.h"

namespace {

constexpr char16_t kVariationSelector = 0xFE0F;
constexpr char16_t kKeycap = 0x20E3;
constexpr char16_t kJoiner = 0x200D;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code point at i and its length in units; length 0 for a high surrogate without its pair.
struct CodePoint {
    char32_t cp = 0;
    size_t units = 0;
};

// A lone low surrogate comes back as itself with length 1; only a high surrogate without its low
// partner gives length 0.
CodePoint decodeAt(std::u16string_view s, size_t i) {
    if (i >= s.size()) return {};
    const char16_t u = s[i];
    if (!isHighSurrogate(u)) return {u, 1};
    if (i + 1 >= s.size() || !isLowSurrogate(s[i + 1])) return {};
    return {0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00), 2};
}

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Variation selector, keycap mark, skin tone or tag character.
bool isExtender(char32_t cp) {
    return cp == kVariationSelector || cp == kKeycap || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}

// Characters shown as text unless an extender asks for the emoji form.
bool isTextDefault(char32_t cp) {
    return (cp >= 0x2194 && cp <= 0x21AA) || cp == 0x2934 || cp == 0x2935 || cp < 0x2190;
}

} // namespace

bool isEmojiCodePoint(char32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || cp == 0x231A ||
           cp == 0x231B || (cp >= 0x23E9 && cp <= 0x23FA) || (cp >= 0x2B05 && cp <= 0x2B55) ||
           cp == 0x2328 || cp == 0x2122 || cp == 0x00A9 || cp == 0x00AE || cp == 0x203C ||
           cp == 0x2049 || cp == 0x2934 || cp == 0x2935 || cp == 0x3030 || cp == 0x303D ||
           cp == 0x3297 || cp == 0x3299 || (cp >= 0x2194 && cp <= 0x21AA);
}

size_t emojiLength(std::u16string_view text, size_t i) {
    if (i >= text.size()) return 0;

    const char16_t first = text[i];
    // A keycap is a digit, '#' or '*', an optional U+FE0F and then U+20E3, so "1", U+FE0F, U+20E3
    // gives 3, while a bare "1" gives 0.
    if (first == u'#' || first == u'*' || (first >= u'0' && first <= u'9')) {
        size_t j = i + 1;
        if (j < text.size() && text[j] == kVariationSelector) ++j;
        return j < text.size() && text[j] == kKeycap ? j + 1 - i : 0;
    }

    const CodePoint base = decodeAt(text, i);
    if (base.units == 0 || !isEmojiCodePoint(base.cp)) return 0;
    size_t end = i + base.units;

    // A text-default base counts only when an extender follows at once: U+00A9 alone gives 0, but
    // U+00A9 followed by U+FE0F goes on to be measured.
    if (isTextDefault(base.cp) && !isExtender(decodeAt(text, end).cp)) return 0;

    if (isRegionalIndicator(base.cp)) {
        const CodePoint next = decodeAt(text, end);
        // A flag is two regional indicators, giving 4 units; a single one still counts as a 2-unit
        // sequence.
        return next.units && isRegionalIndicator(next.cp) ? end + next.units - i : end - i;
    }

    // Extenders, then a joiner and another emoji, again and again, within the bounds.
    int parts = 1;
    for (;;) {
        for (CodePoint e = decodeAt(text, end); e.units && isExtender(e.cp); e = decodeAt(text, end)) {
            // Stops adding extenders once the next one would take the sequence past
            // kEmojiMaxUnits; the joiner check below then decides whether to go on.
            if (end + e.units - i > kEmojiMaxUnits) break;
            end += e.units;
        }
        if (parts >= kEmojiMaxParts || end >= text.size() || text[end] != kJoiner) break;
        const CodePoint next = decodeAt(text, end + 1);
        // A joiner not followed by an emoji, or one that would pass the unit bound, is left out,
        // so the sequence ends before it.
        if (!next.units || !isEmojiCodePoint(next.cp) || end + 1 + next.units - i > kEmojiMaxUnits) break;
        end += 1 + next.units;
        ++parts;
    }
    return end - i;
}

std::u16string stripVariationSelectors(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != kVariationSelector || (k + 1 < text.size() && text[k + 1] == kKeycap)) out.push_back(text[k]);
    return out;
}
