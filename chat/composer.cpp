// Formatting, emoji suggestions and the context menu's rows of the composer.
#include "chat/composer.h"

#include <algorithm>
#include <cwctype>

#include "chat/emoji_table.h"
#include "chat/utf16.h"

// Shared composer state that the window code passes into the functions below.
Autocomplete composerAutocomplete;
TypingThrottle composerTyping;

// Only Quote is line mode; its suffix is empty, so it adds a prefix only.
const std::array<TextFormat, 7> kTextFormats = {{
    {"Bold", u"B", u"**", u"**", false},
    {"Italic", u"I", u"*", u"*", false},
    {"Underline", u"U", u"__", u"__", false},
    {"Strikethrough", u"S", u"~~", u"~~", false},
    {"Spoiler", u"||", u"||", u"||", false},
    {"Code", u"</>", u"`", u"`", false},
    {"Quote", u"\u201C", u"> ", u"", true},
}};

// The swap comes before clamping, so a range past the end shrinks to an empty selection at the
// end. Bold on "a **b** c" with a=4, b=5 finds "**" on both sides and unwraps to "a b c",
// selecting 2..3.
EditResult applyFormat(std::u16string_view text, size_t a, size_t b, const TextFormat& format) {
    if (a > b) std::swap(a, b);
    a = std::min(a, text.size());
    b = std::min(b, text.size());
    const std::u16string_view sel = text.substr(a, b - a);
    const std::u16string_view p = format.prefix, s = format.suffix;
    EditResult r;
    // The prefix goes before the selection and after every LF in it. With CR LF text it lands
    // after the LF, and an empty selection inserts the prefix alone. The whole quoted text,
    // prefixes included, ends up selected.
    if (format.lineMode) {
        std::u16string quoted(p);
        for (char16_t c : sel) {
            quoted += c;
            if (c == u'\n') quoted += p;
        }
        r.text.append(text.substr(0, a)).append(quoted).append(text.substr(b));
        r.selStart = a;
        r.selEnd = a + quoted.size();
        return r;
    }
    // Tests the characters just outside the selection; the length checks keep both substr calls in
    // range.
    const bool wrapped = a >= p.size() && text.substr(a - p.size(), p.size()) == p && text.size() - b >= s.size() &&
                         text.substr(b, s.size()) == s;
    if (wrapped) {
        r.text.append(text.substr(0, a - p.size())).append(sel).append(text.substr(b + s.size()));
        r.selStart = a - p.size();
    } else {
        r.text.append(text.substr(0, a)).append(p).append(sel).append(s).append(text.substr(b));
        r.selStart = a + p.size();
    }
    r.selEnd = r.selStart + sel.size();
    return r;
}

namespace {

// ASCII units go through isalnum and all others through iswalnum, one UTF-16 unit at a time.
bool alnum(char16_t c) { return c < 0x80 ? std::isalnum(int(c)) != 0 : std::iswalnum(wint_t(c)) != 0; }

}  // namespace

// Walks back from the caret over letters, digits and "_" to a ":"; any other character cancels.
// caret - colon must be at least 3, so ":sm|" qualifies but ":s|" does not.
std::optional<AutocompleteRange> autocompleteRange(std::u16string_view text, size_t caret) {
    if (caret > text.size()) return std::nullopt;
    size_t i = caret;
    while (i > 0 && text[i - 1] != u':') {
        const char16_t c = text[i - 1];
        if (c != u'_' && !alnum(c)) return std::nullopt;
        --i;
    }
    if (i == 0) return std::nullopt;
    const size_t colon = i - 1;
    if (caret - colon < 3) return std::nullopt;
    // A letter or digit right before the ":", as in "10:30", starts no suggestion.
    if (colon > 0 && alnum(text[colon - 1])) return std::nullopt;
    return AutocompleteRange{colon, caret, utf16ToUtf8(text.substr(colon + 1, caret - colon - 1))};
}

// With no range the whole state resets, which also clears dismissed, so a dismissal holds only
// while the same range persists. The same range as the dismissed one returns untouched; otherwise
// the search reruns and an out-of-range selection goes back to 0.
void updateAutocomplete(Autocomplete& ac, std::u16string_view text, size_t selStart, size_t selEnd, bool focused) {
    std::optional<AutocompleteRange> r;
    if (focused && selStart == selEnd) r = autocompleteRange(text, selEnd);
    if (!r) {
        ac = {};
        return;
    }
    if (ac.dismissed && ac.from == r->colon && ac.to == r->caret) return;
    ac.dismissed = false;
    ac.results = searchEmoji(r->query, kAutocompleteMax);
    ac.from = r->colon;
    ac.to = r->caret;
    if (ac.selected < 0 || ac.selected >= int(ac.results.size())) ac.selected = 0;
}

void dismissAutocomplete(Autocomplete& ac) {
    ac.results.clear();
    ac.selected = 0;
    ac.dismissed = true;
}

void moveAutocomplete(Autocomplete& ac, int direction) {
    const int n = int(ac.results.size());
    if (n == 0) return;
    // The double modulo keeps the result non-negative. For example, selected 0, direction -1 and n
    // 5 give (-1 % 5 + 5) % 5 = 4.
    ac.selected = ((ac.selected + direction) % n + n) % n;
}

// A non-negative index overrides the selection. The index, the range and the table entry are all
// bounds-checked before the ":" through the caret is replaced.
std::optional<EditResult> insertAutocomplete(const Autocomplete& ac, std::u16string_view text, int index) {
    const int i = index >= 0 ? index : ac.selected;
    if (i < 0 || i >= int(ac.results.size()) || ac.from > ac.to || ac.to > text.size()) return std::nullopt;
    const int entry = ac.results[size_t(i)];
    if (entry < 0 || entry >= int(emojiTable.size())) return std::nullopt;
    const std::u16string emoji = utf8ToUtf16(emojiTable[size_t(entry)].emoji) + u" ";
    EditResult r;
    r.text.append(text.substr(0, ac.from)).append(emoji).append(text.substr(ac.to));
    r.selStart = r.selEnd = ac.from + emoji.size();
    return r;
}

// Format comes first and only in the composer with a selection; Select all needs a non-empty
// field.
std::vector<FieldMenuAction> fieldMenuRows(const FieldMenuState& s) {
    std::vector<FieldMenuAction> rows;
    if (s.composer && s.selection) rows.push_back(FieldMenuAction::Format);
    if (s.canUndo) rows.push_back(FieldMenuAction::Undo);
    if (s.selection) {
        rows.push_back(FieldMenuAction::Cut);
        rows.push_back(FieldMenuAction::Copy);
    }
    if (s.clipboardUsable) rows.push_back(FieldMenuAction::Paste);
    if (s.selection) rows.push_back(FieldMenuAction::Delete);
    if (!s.empty) rows.push_back(FieldMenuAction::SelectAll);
    if (s.composer) rows.push_back(FieldMenuAction::InsertEmoji);
    return rows;
}

const char* fieldMenuLabel(FieldMenuAction a) {
    switch (a) {
    case FieldMenuAction::Format: return "Format";
    case FieldMenuAction::Undo: return "Undo";
    case FieldMenuAction::Cut: return "Cut";
    case FieldMenuAction::Copy: return "Copy";
    case FieldMenuAction::Paste: return "Paste";
    case FieldMenuAction::Delete: return "Delete";
    case FieldMenuAction::SelectAll: return "Select all";
    case FieldMenuAction::InsertEmoji: return "Insert emoji";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// Only an LF not already preceded by CR gains one, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and
// existing CR LF pairs are not doubled.
std::string toFieldLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}
