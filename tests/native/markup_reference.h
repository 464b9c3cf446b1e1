// The inline markup rules written the plain way: every search starts over from the opener and
// every "@" walks the user directory. Slow on hostile text, but easy to check against the rules;
// the real parser must produce exactly the same runs.
#pragma once

#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "chat/markup.h"
#include "chat/utf16.h"
#include "state/client_state.h"

namespace reference {

// Both helpers classify a single UTF-16 unit with the wide C character functions. A surrogate half
// is tested on its own.
inline bool space(char16_t c) { return std::iswspace(static_cast<wint_t>(c)); }
inline bool alnum(char16_t c) { return std::iswalnum(static_cast<wint_t>(c)); }

// Lowers each unit separately; names are compared in this form so that a mention matches in any
// letter case.
inline std::u16string lower(std::u16string s) {
    for (char16_t& c : s) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Scans once from left to right. At each position it tries, in this order, an escape, inline code,
// a spoiler, the double markers, a single italic, a link and a mention; otherwise the unit joins
// the plain buffer. flush emits pending plain text before each styled run, so runs come out in
// text order. Inner text is parsed recursively with the added style bit.
inline void parseInline(std::u16string_view s, StyleFlags style, int32_t spoiler, int32_t& counter,
                        std::vector<MarkupRun>& out) {
    constexpr size_t npos = std::u16string_view::npos;
    std::u16string buf;
    auto flush = [&] {
        if (!buf.empty()) out.push_back({buf, style, spoiler, {}, 0});
        buf.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        const char16_t ch = s[i];
        // Only punctuation can be escaped, so "\\a" stays as both characters.
        if (ch == u'\\' && i + 1 < s.size() && std::iswpunct(static_cast<wint_t>(s[i + 1]))) {
            buf += s[i + 1];
            i += 2;
            continue;
        }
        if (ch == u'`') {
            const size_t j = s.find(u'`', i + 1);
            // j > i + 1 rejects empty code. With "``x`", the first backtick fails and stays text,
            // and "`x`" then becomes code.
            if (j != npos && j > i + 1) {
                flush();
                out.push_back({std::u16string(s.substr(i + 1, j - i - 1)), style | StyleInlineCode, spoiler, {}, 0});
                i = j + 1;
                continue;
            }
        }
        if (s.substr(i).starts_with(u"||")) {
            const size_t j = s.find(u"||", i + 2);
            if (j != npos && j > i + 2) {
                flush();
                // The index is taken before the inner text is parsed, so an outer spoiler numbers
                // below any spoiler nested in it. The counter also carries across calls.
                const int32_t idx = counter++;
                reference::parseInline(s.substr(i + 2, j - i - 2), style | StyleSpoiler, idx, counter, out);
                i = j + 2;
                continue;
            }
        }
        bool done = false;
        // The double markers are tried before the single star, and each pairs with the nearest
        // partner. So "***a***" becomes bold "*a" followed by a plain "*".
        const std::pair<std::u16string_view, StyleFlags> doubles[] = {
            {u"**", StyleBold}, {u"__", StyleUnderline}, {u"~~", StyleStrike}};
        for (const auto& [marker, bit] : doubles) {
            if (done || !s.substr(i).starts_with(marker)) continue;
            const size_t j = s.find(marker, i + 2);
            if (j != npos && j > i + 2) {
                flush();
                reference::parseInline(s.substr(i + 2, j - i - 2), style | bit, spoiler, counter, out);
                i = j + 2;
                done = true;
            }
        }
        if (done) continue;
        // An opener needs a non-space after it. An underscore also needs the text start or a
        // non-alphanumeric unit before it, which keeps snake_case_name plain.
        if ((ch == u'*' || ch == u'_') && i + 1 < s.size() && !space(s[i + 1]) &&
            (ch == u'*' || i == 0 || !alnum(s[i - 1]))) {
            size_t j = s.find(ch, i + 1);
            while (j != npos && (space(s[j - 1]) || (j + 1 < s.size() && s[j + 1] == ch))) j = s.find(ch, j + 1);
            // An underscore closer followed by a letter fails, so "_a_b" stays plain, while "*a*b"
            // closes.
            if (j != npos && j > i + 1 && (ch == u'*' || j + 1 >= s.size() || !alnum(s[j + 1]))) {
                flush();
                reference::parseInline(s.substr(i + 1, j - i - 1), style | StyleItalic, spoiler, counter, out);
                i = j + 1;
                continue;
            }
        }
        if (s.substr(i).starts_with(u"https://") || s.substr(i).starts_with(u"http://")) {
            size_t end = i;
            while (end < s.size() && !space(s[end]) && s[end] != u'<' && s[end] != u'>' && s[end] != u'"') ++end;
            while (end > i && std::u16string_view(u".,;:!?)'").find(s[end - 1]) != npos) --end;
            flush();
            const std::u16string address(s.substr(i, end - i));
            out.push_back({address, style | StyleLink, spoiler, address, 0});
            i = end;
            continue;
        }
        // An "@" counts only at the start or after white space, so "mail@host" stays text.
        if (ch == u'@' && (i == 0 || space(s[i - 1]))) {
            size_t end = i + 1;
            while (end < s.size() && (alnum(s[end]) || s[end] == u'.' || s[end] == u'_')) ++end;
            while (end > i + 1 && s[end - 1] == u'.') --end;
            const std::u16string name(s.substr(i + 1, end - i - 1));
            const std::u16string low = lower(name);
            bool found = false;
            int64_t uid = 0;
            if (!name.empty()) {
                // The own account is checked first, then the users in the table's iteration order.
                // The fixture expects id 7 ("bob") to win over id 9 ("BOB").
                if (!clientState.me.name.empty() && lower(utf8ToUtf16(clientState.me.name)) == low) {
                    found = true;
                    uid = clientState.me.uid;
                }
                for (const auto& [id, user] : clientState.users) {
                    if (found) break;
                    if (!user.name.empty() && lower(utf8ToUtf16(user.name)) == low) {
                        found = true;
                        uid = id;
                    }
                }
            }
            // "everyone" must match exactly in case and gives uid 0. An unknown name falls through
            // and stays plain text.
            if (found || name == u"everyone") {
                flush();
                const std::u16string text = found ? u"@" + utf8ToUtf16(displayName(uid)) : u"@everyone";
                out.push_back({text, style | StyleMention, spoiler, {}, uid});
                i = end;
                continue;
            }
        }
        buf += ch;
        ++i;
    }
    flush();
}

} // namespace reference
