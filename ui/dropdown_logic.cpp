/*
 * Holds the arithmetic of a dropdown list, free of any window calls. lowerText decodes UTF-8 or
 * wide text into code points and lowercases a fixed set of ranges, and filterDropdown keeps the
 * items whose label or detail contains the lowercased search. The remaining functions handle typed
 * characters and backspace, move the highlighted row, and size and scroll the list in px units
 * based on dropdownRowHeight.
 */
#include "ui/dropdown_logic.h"

#include <algorithm>

#include "ui/units.h"

namespace {

char32_t lowerCodePoint(char32_t c) {
    // ASCII A..Z move to a..z. In Latin-1, the capitals C0..DE move up by 0x20, skipping 0xD7, the
    // multiplication sign.
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
    // This is checked before the pair rule, which would otherwise map it to 0x131.
    if (c == 0x130) return U'i';                                // dotted capital I
    // In these ranges the capital is even and the lowercase odd, so setting the low bit
    // lowercases.
    if (c >= 0x100 && c <= 0x137) return c | 1;                 // Latin Extended-A pairs
    // In these ranges the capital is odd, so it moves up by one.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    // Greek capitals move up by 0x20, skipping the unassigned 0x3A2.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

bool contains(const std::u32string& hay, const std::u32string& needle) {
    return hay.find(needle) != std::u32string::npos;
}

}  // namespace

std::u32string lowerText(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // extra counts the continuation bytes that follow the lead byte; 9 marks a byte that
        // cannot start a sequence, such as a lone continuation byte or F8 and above.
        const size_t extra = b < 0x80 ? 0 : b >= 0xF8 ? 9 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 9;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The whole sequence must fit in the string, which i + extra < size checks.
        bool ok = extra < 4 && i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            ok = (t & 0xC0) == 0x80;
            // Each continuation byte adds six bits. For example, "É" (C3 89) decodes to 0xC9,
            // which then lowercases to 0xE9.
            c = c << 6 | (t & 0x3F);
        }
        if (!ok) {  // a stray or cut sequence: one replacement character per byte
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += lowerCodePoint(c);
        i += extra + 1;
    }
    return out;
}

std::u32string lowerText(std::wstring_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = char32_t(s[i]);
        // Surrogate pairs are joined only where wchar_t is 16 bits; a lone surrogate passes
        // through unchanged.
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && char32_t(s[i + 1]) >= 0xDC00 &&
                char32_t(s[i + 1]) <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
                ++i;
            }
        }
        out += lowerCodePoint(c);
    }
    return out;
}

std::vector<int> filterDropdown(const std::vector<DdItem>& items, std::wstring_view search) {
    std::vector<int> rows;
    rows.reserve(items.size());
    const std::u32string needle = lowerText(search);
    for (size_t i = 0; i < items.size(); ++i) {
        // An empty search keeps every item. The result lists item indices in their original order.
        if (needle.empty() || contains(lowerText(std::string_view(items[i].label)), needle) ||
            contains(lowerText(std::string_view(items[i].detail)), needle))
            rows.push_back(int(i));
    }
    return rows;
}

// Characters below space and DEL are not typed into the search.
bool dropdownTypes(wchar_t ch) { return ch >= 0x20 && ch != 0x7F; }

bool dropdownBackspace(std::wstring& search) {
    if (search.empty()) return false;
    search.pop_back();
    if constexpr (sizeof(wchar_t) == 2) {
        // When the low half of a surrogate pair is removed, the high half left behind is removed
        // too, so one backspace takes out the whole character.
        if (!search.empty() && search.back() >= 0xD800 && search.back() <= 0xDBFF) search.pop_back();
    }
    return true;
}

int dropdownStep(int row, int count, int direction) {
    if (count <= 0) return -1;
    // With no valid row, any step lands on the first row. Otherwise the row moves by one and stops
    // at the ends without wrapping.
    if (row < 0 || row >= count) return 0;
    return std::clamp(row + (direction < 0 ? -1 : 1), 0, count - 1);
}

int dropdownEnterRow(int row, int count) {
    if (count <= 0) return -1;
    // Enter with no valid highlighted row picks the first row; an empty list gives -1.
    return row >= 0 && row < count ? row : 0;
}

int dropdownRowHeight() { return px(36); }

int dropdownHeight(int count, bool searchable) {
    // At most 8 rows are shown, plus 12 px of padding and 44 px for the search box. For example,
    // 20 rows with search make 12 + 8 x 36 + 44 in px units.
    return px(12) + dropdownRowHeight() * std::min(std::max(count, 0), 8) + (searchable ? px(44) : 0);
}

// The selected row is placed three rows below the top, or the list starts at 0 when the row is
// near the start.
float dropdownInitialScroll(int selected) { return float(std::max(0, selected - 3) * dropdownRowHeight()); }

float dropdownKeepInView(float offset, int row) {
    if (row < 0) return offset;
    const float top = float(row * dropdownRowHeight());
    if (top < offset) return top;
    // A row above the view scrolls up to the top. A row whose top lies more than px(238) below the
    // offset scrolls until it sits exactly that far down.
    if (top > offset + float(px(238))) return top - float(px(238));
    return offset;
}

float dropdownClampScroll(float offset, int rows, int viewportHeight) {
    // The largest offset is the content height minus the viewport, and never below 0.
    const float maximum = std::max(0.0f, float(rows * dropdownRowHeight() - viewportHeight));
    return std::clamp(offset, 0.0f, maximum);
}
