// Finding emoji sequences in UTF-16 text, so they can be drawn as colour images.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Message text comes from other people, so a sequence is cut off after this many UTF-16 units
// or joined parts; real sequences stay far below both (a tagged flag is 16 units).
constexpr size_t kEmojiMaxUnits = 64;
constexpr int kEmojiMaxParts = 16;

bool isEmojiCodePoint(char32_t cp);

// Number of UTF-16 units of the emoji sequence that starts at index i, 0 when none does
// (also when i is past the end).
size_t emojiLength(std::u16string_view text, size_t i);

// The text without U+FE0F, for which a renderer would leave a gap; one directly before U+20E3
// stays, as emoji fonts draw a keycap only for the digit, U+FE0F and U+20E3 together.
std::u16string stripVariationSelectors(std::u16string_view text);
