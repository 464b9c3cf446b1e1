// Whether a message is shown with large emoji.
#include <cwctype>

#include "chat/rich_text.h"
#include "ui/emoji_text.h"

// Only kind 0 qualifies, with 1 to 27 emoji separated by any white space. Any other character, a
// 28th emoji, or empty or all-space content gives false.
bool isJumbo(int64_t kind, std::u16string_view content) {
    if (kind != 0) return false;
    int count = 0;
    for (size_t i = 0; i < content.size();) {
        if (std::iswspace(wint_t(content[i]))) {
            ++i;
            continue;
        }
        const size_t e = emojiLength(content, i);
        if (e == 0 || ++count > 27) return false;
        i += e;
    }
    return count >= 1;
}
