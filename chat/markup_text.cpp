// Plain-text rules over UTF-8 content: invite codes, the one-line preview and shortcodes.
#include "chat/markup.h"

#include <cctype>

#include "base/text.h"
#include "chat/emoji_table.h"

std::string inviteCode(std::string_view content) {
    constexpr std::string_view marker = "/invite ";
    const size_t at = content.find(marker);
    if (at == std::string_view::npos) return {};
    const size_t start = at + marker.size();
    size_t end = start;
    while (end < content.size() && end - start < 32 && std::isalnum(static_cast<unsigned char>(content[end]))) ++end;
    return end - start >= 4 ? std::string(content.substr(start, end - start)) : std::string();
}

std::string plainPreview(std::string_view content) {
    // Spoilers, in one pass: the text before a "||" never holds another, and "[spoiler]" cannot
    // form one with its neighbours, so going on after a replacement equals starting over.
    std::string unspoiled;
    for (size_t p = 0;;) {
        const size_t open = content.find("||", p);
        if (open == std::string_view::npos) {
            unspoiled += content.substr(p);
            break;
        }
        unspoiled += content.substr(p, open - p);
        const size_t close = content.find("||", open + 2);
        if (close == std::string_view::npos) {
            unspoiled += content.substr(open + 2);  // a lone marker is dropped
            break;
        }
        // Example: "a||b||c||d" becomes "a[spoiler]c" at this point; the lone final "||" is then
        // dropped, giving "a[spoiler]cd".
        unspoiled += "[spoiler]";
        p = close + 2;
    }
    markupWork.examined += content.size();

    const std::string_view s = unspoiled;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        // Doubled '*', '_' and '~' are removed, as in "**bold**" to "bold". A single '*' or '`' is
        // always removed, but a single '_' or '~' is kept, so "snake_case" survives.
        const bool doubled = i + 1 < s.size() && s[i + 1] == c;
        if (c == '\n') {
            out += ' ';
            ++i;
        } else if (doubled && (c == '*' || c == '_' || c == '~')) {
            i += 2;
        } else if (c == '*' || c == '`') {
            ++i;
        } else if (c == '>' && i + 1 < s.size() && s[i + 1] == ' ' && (i == 0 || s[i - 1] == '\n')) {
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    markupWork.examined += s.size();
    return std::string(trimSpace(out));
}

std::string expandShortcodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // When the name between two colons is not in the table, only the first ':' is copied and
        // scanning moves on one character. So in "a:b:name:" the second ':' can still open
        // ":name:" when that name is in the table.
        if (text[i] == ':') {
            const size_t close = text.find(':', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                // Candidates longer than 32 bytes or containing a space are not looked up and stay
                // as typed.
                const int index = name.size() <= 32 && name.find(' ') == std::string_view::npos ? findEmoji(name) : -1;
                if (index >= 0) {
                    out += emojiTable[index].emoji;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}
