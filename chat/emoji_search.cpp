// Looking up the built-in emoji by exact name and by search text.
#include "chat/emoji_table.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

const std::array<const char*, 8> emojiCategoryTabs = {
    "\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8B", "\xF0\x9F\x90\xB6", "\xF0\x9F\x8D\x95",
    "\xE2\x9A\xBD",     "\xF0\x9F\x9A\x97", "\xF0\x9F\x92\xA1", "\xE2\x9D\xA4\xEF\xB8\x8F"};
const char* const emojiRecentTab = "\xE2\x8F\xB2\xEF\xB8\x8F";

int findEmoji(std::string_view name) {
    // Built on the first call and kept: the keys view the table's own name strings, and a
    // duplicate name keeps its first index because emplace does not overwrite.
    static const std::unordered_map<std::string_view, int> byName = [] {
        std::unordered_map<std::string_view, int> m;
        for (size_t i = 0; i < emojiTable.size(); ++i) m.emplace(emojiTable[i].name, static_cast<int>(i));
        return m;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

std::vector<int> searchEmoji(std::string_view query, int maxCount) {
    std::string q(query);
    for (char& c : q) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::pair<size_t, int>> scored;  // (score, index)
    for (size_t i = 0; i < emojiTable.size(); ++i) {
        const std::string_view name = emojiTable[i].name;
        const size_t at = name.find(q);
        if (at == std::string_view::npos) continue;
        // Lower scores sort first. With query "smile", the name "smile" scores 0+5=5, "big_smile"
        // scores 1000+9=1009, and "unsmiled" scores 2000+8=2008. The position tier outranks length
        // as long as names are shorter than 1000 characters. An empty query matches at 0 in every
        // name, so it lists all entries, shortest first.
        const size_t score = (at == 0 ? 0 : name[at - 1] == '_' ? 1000 : 2000) + name.size();
        scored.emplace_back(score, static_cast<int>(i));
    }
    // Pairs compare by score, then by index, so equal scores keep table order.
    std::sort(scored.begin(), scored.end());
    std::vector<int> result;
    for (const auto& [score, index] : scored) {
        // A maxCount of zero or less gives an empty result.
        if (static_cast<int>(result.size()) >= maxCount) break;
        result.push_back(index);
    }
    return result;
}
