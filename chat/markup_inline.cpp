// Inline level: styles, spoilers, inline code, links and mentions within one block's text.
//
// Message text is hostile, so the work stays linear in its length: where each marker next
// occurs is computed once per call (a marker's partner is then one look-up, however many
// openers lack one), and nesting is kept on an explicit stack rather than the call stack.
#include "chat/markup.h"

#include <cwctype>

#include "chat/mention_index.h"
#include "chat/utf16.h"
#include "state/client_state.h"

MarkupWork markupWork;

namespace {

constexpr size_t npos = std::u16string_view::npos;

bool isSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)); }
bool isAlnum(char16_t c) { return std::iswalnum(static_cast<wint_t>(c)); }
bool isPunct(char16_t c) { return std::iswpunct(static_cast<wint_t>(c)); }

// For every position, the first position at or after it where a marker starts (npos for none).
// Left empty when the marker's character does not occur at all.
struct NextTable {
    std::vector<size_t> next;

    template <typename Match>
    void build(std::u16string_view s, char16_t c, Match match) {
        if (s.find(c) == npos) return;
        next.assign(s.size() + 1, npos);
        for (size_t p = s.size(); p-- > 0;) next[p] = match(p) ? p : next[p + 1];
        markupWork.examined += s.size();
    }
    size_t find(size_t from) const { return next.empty() || from >= next.size() ? npos : next[from]; }
};

struct DoubleMarker {
    char16_t c;
    StyleFlags bit;
};
constexpr DoubleMarker kDoubles[] = {{u'*', StyleBold}, {u'_', StyleUnderline}, {u'~', StyleStrike}};

// The text handed to one level of the rules, [lo, hi), and where its parent goes on afterwards.
struct Frame {
    size_t lo, hi;
    StyleFlags style;
    int32_t spoiler;
    size_t resume;
};

bool isLinkEnd(char16_t c) { return isSpace(c) || c == u'<' || c == u'>' || c == u'"'; }
bool isLinkTrail(char16_t c) { return std::u16string_view(u".,;:!?)'").find(c) != npos; }
bool isNameChar(char16_t c) { return isAlnum(c) || c == u'.' || c == u'_'; }

struct InlineParser {
    std::u16string_view s;
    int32_t& counter;
    std::vector<MarkupRun>& out;
    NextTable tick, pairs[4], closers[2];  // pairs: "||", "**", "__", "~~"; closers: '*', '_'
    MentionIndex& mentions;
    std::u16string buffer;

    void buildTables() {
        const size_t n = s.size();
        tick.build(s, u'`', [&](size_t p) { return s[p] == u'`'; });
        const char16_t pairChars[4] = {u'|', u'*', u'_', u'~'};
        for (int k = 0; k < 4; ++k) {
            const char16_t c = pairChars[k];
            pairs[k].build(s, c, [&](size_t p) { return s[p] == c && p + 1 < n && s[p + 1] == c; });
        }
        // An italic closer has no white space before it and is not followed by the same mark.
        const char16_t closeChars[2] = {u'*', u'_'};
        for (int k = 0; k < 2; ++k) {
            const char16_t c = closeChars[k];
            closers[k].build(s, c, [&](size_t p) {
                return s[p] == c && p > 0 && !isSpace(s[p - 1]) && (p + 1 == n || s[p + 1] != c);
            });
        }
    }

    void flush(const Frame& f) {
        if (buffer.empty()) return;
        out.push_back({std::move(buffer), f.style, f.spoiler, {}, 0});
        buffer.clear();
    }

    // The partner of a double marker opening at i: the nearest one from i + 2, if it fits.
    size_t pairPartner(int k, size_t i, const Frame& f) const {
        const size_t j = pairs[k].find(i + 2);
        return j != npos && j > i + 2 && j + 2 <= f.hi ? j : npos;
    }

    // The italic closer for an opener at i: the first mark from i + 1 with no white space before
    // it and not followed by another (the end of the frame counts as "not followed").
    size_t italicCloser(int k, char16_t c, size_t i, const Frame& f) const {
        const size_t j = closers[k].find(i + 1);
        if (j != npos && j < f.hi) return j;
        const size_t last = f.hi - 1;
        if (last >= i + 1 && s[last] == c && !isSpace(s[last - 1])) return last;
        return npos;
    }

    void run(StyleFlags style, int32_t spoiler) {
        buildTables();
        std::vector<Frame> parents;
        Frame f{0, s.size(), style, spoiler, 0};
        size_t i = 0;
        auto enter = [&](size_t lo, size_t hi, StyleFlags bits, int32_t idx, size_t resume) {
            flush(f);
            parents.push_back(f);
            f = Frame{lo, hi, f.style | bits, idx, resume};
            i = lo;
        };
        for (;;) {
            if (i >= f.hi) {
                flush(f);
                if (parents.empty()) return;
                i = f.resume;
                f = parents.back();
                parents.pop_back();
                continue;
            }
            ++markupWork.examined;
            const char16_t ch = s[i];
            const bool hasNext = i + 1 < f.hi;

            if (ch == u'\\' && hasNext && isPunct(s[i + 1])) {
                buffer += s[i + 1];
                i += 2;
                continue;
            }
            if (ch == u'`') {
                const size_t j = tick.find(i + 1);
                if (j != npos && j < f.hi && j > i + 1) {
                    flush(f);
                    out.push_back({std::u16string(s.substr(i + 1, j - i - 1)), f.style | StyleInlineCode, f.spoiler, {}, 0});
                    i = j + 1;
                    continue;
                }
            }
            if (ch == u'|' && hasNext && s[i + 1] == u'|') {
                const size_t j = pairPartner(0, i, f);
                if (j != npos) {
                    enter(i + 2, j, StyleSpoiler, counter++, j + 2);
                    continue;
                }
            }
            bool entered = false;
            for (int k = 0; k < 3 && !entered; ++k) {
                if (ch != kDoubles[k].c || !hasNext || s[i + 1] != ch) continue;
                const size_t j = pairPartner(k + 1, i, f);
                if (j == npos) continue;
                enter(i + 2, j, kDoubles[k].bit, f.spoiler, j + 2);
                entered = true;
            }
            if (entered) continue;
            if ((ch == u'*' || ch == u'_') && hasNext && !isSpace(s[i + 1]) &&
                (ch == u'*' || i == f.lo || !isAlnum(s[i - 1]))) {
                const int k = ch == u'*' ? 0 : 1;
                const size_t j = italicCloser(k, ch, i, f);
                if (j != npos && j > i + 1 && (ch == u'*' || j + 1 >= f.hi || !isAlnum(s[j + 1]))) {
                    enter(i + 1, j, StyleItalic, f.spoiler, j + 1);
                    continue;
                }
            }
            if (ch == u'h') {
                const std::u16string_view rest = s.substr(i, f.hi - i);
                if (rest.starts_with(u"https://") || rest.starts_with(u"http://")) {
                    size_t end = i;
                    while (end < f.hi && !isLinkEnd(s[end])) ++end;
                    while (end > i && isLinkTrail(s[end - 1])) --end;
                    markupWork.examined += end - i;
                    flush(f);
                    const std::u16string address(s.substr(i, end - i));
                    out.push_back({address, f.style | StyleLink, f.spoiler, address, 0});
                    i = end;
                    continue;
                }
            }
            if (ch == u'@' && (i == f.lo || isSpace(s[i - 1]))) {
                size_t end = i + 1;
                while (end < f.hi && isNameChar(s[end])) ++end;
                markupWork.examined += end - i;
                while (end > i + 1 && s[end - 1] == u'.') --end;
                const std::u16string_view name = s.substr(i + 1, end - i - 1);
                const std::optional<int64_t> uid = mentions.find(name);
                if (uid || name == u"everyone") {
                    flush(f);
                    const int64_t id = uid ? *uid : 0;
                    const std::u16string text = u"@" + (uid ? utf8ToUtf16(displayName(id)) : std::u16string(u"everyone"));
                    out.push_back({text, f.style | StyleMention, f.spoiler, {}, id});
                    i = end;
                    continue;
                }
            }
            buffer += ch;
            ++i;
        }
    }
};

} // namespace

void parseInline(std::u16string_view text, StyleFlags style, int32_t spoiler, int32_t& spoilerCounter,
                 std::vector<MarkupRun>& out, MentionIndex& mentions) {
    InlineParser parser{text, spoilerCounter, out, {}, {}, {}, mentions, {}};
    parser.run(style, spoiler);
}

void parseInline(std::u16string_view text, StyleFlags style, int32_t spoiler, int32_t& spoilerCounter,
                 std::vector<MarkupRun>& out) {
    MentionIndex mentions;
    parseInline(text, style, spoiler, spoilerCounter, out, mentions);
}
