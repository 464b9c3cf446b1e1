// The built-in emoji vocabulary: shortcodes, the emoji they stand for and their picker category.
#pragma once

#include <array>
#include <string_view>
#include <vector>

struct EmojiEntry {
    const char* name;   // ASCII shortcode without colons
    const char* emoji;  // UTF-8, one emoji sequence
    int category;       // 0-7, the picker tab
};

// Generated at build time from chat/emoji_table.tsv; sorted by category.
extern const std::array<EmojiEntry, 374> emojiTable;

// The emoji each category's picker tab shows (UTF-8), and the recently-used tab's.
extern const std::array<const char*, 8> emojiCategoryTabs;
extern const char* const emojiRecentTab;

// Index of the entry named exactly `name`, -1 when none is.
int findEmoji(std::string_view name);

// Table indices whose names contain the lower-cased query, best first: a match at the start of
// the name before one after "_", before one elsewhere, then shorter names, then table order.
std::vector<int> searchEmoji(std::string_view query, int maxCount);
