// The shortcode an emoji tooltip shows, from the built-in table.
#include <map>

#include "chat/emoji_table.h"
#include "chat/rich_text.h"
#include "chat/utf16.h"

namespace {

// The sequence without skin-tone modifiers (U+1F3FB..U+1F3FF, a surrogate pair D83C DFFB..DFFF)
// and without U+FE0F, which text may carry or leave out.
std::u16string baseForm(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0xFE0F) continue;
        if (s[i] == 0xD83C && i + 1 < s.size() && s[i + 1] >= 0xDFFB && s[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

const std::map<std::u16string, std::u16string, std::less<>>& namesByEmoji() {
    static const auto names = [] {
        std::map<std::u16string, std::u16string, std::less<>> m;
        for (const EmojiEntry& e : emojiTable) m.emplace(baseForm(utf8ToUtf16(e.emoji)), utf8ToUtf16(e.name));
        return m;
    }();
    return names;
}

}  // namespace

std::u16string emojiTooltip(std::u16string_view sequence) {
    const auto& names = namesByEmoji();
    auto it = names.find(baseForm(sequence));
    if (it == names.end()) return {};
    return u":" + it->second + u":";
}
