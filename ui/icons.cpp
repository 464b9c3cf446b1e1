/*
 * Looks up names and path strings in the generated icon table and parses a path string into
 * segments. readNumber and readNumbers leave the position untouched when they fail, so
 * parseIconPath drops a malformed command and goes on scanning from the character after its
 * letter, skipping the leftover digits one by one.
 */
#include "ui/icons.h"

#include <cmath>
#include <optional>

const char* iconName(int ic) {
    return ic >= 0 && ic < kIconCount ? kIconTable[ic].name : "";
}

const char* iconPath(int ic) {
    return ic > 0 && ic < kIconCount ? kIconTable[ic].path : "";
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with optional sign and fraction at pos, then one optional comma. Nothing is
// consumed when there is no number there.
std::optional<float> readNumber(std::string_view s, size_t& pos) {
    size_t p = pos;
    bool negative = false;
    // The sign is kept apart; the digits are accumulated as a positive value and negated at the
    // end.
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) negative = s[p++] == '-';
    double value = 0;
    bool any = false;
    for (; p < s.size() && isDigit(s[p]); ++p, any = true) value = value * 10 + (s[p] - '0');
    if (p < s.size() && s[p] == '.') {
        ++p;
        double scale = 0.1;
        // Each fraction digit is worth a tenth of the one before: "1.25" adds 0.2, then 0.05.
        for (; p < s.size() && isDigit(s[p]); ++p, any = true, scale /= 10) value += (s[p] - '0') * scale;
    }
    // Long digit runs can overflow to infinity; such a number counts as malformed.
    if (!any || !std::isfinite(value) || std::fabs(value) > 1e30) return std::nullopt;
    // The comma is consumed only after a valid number, so "1,,2" fails at the second comma.
    if (p < s.size() && s[p] == ',') ++p;
    pos = p;
    return static_cast<float>(negative ? -value : value);
}

// Reads n numbers into out; false (nothing consumed) when one is missing.
bool readNumbers(std::string_view s, size_t& pos, float* out, int n) {
    // Works on a copy of the position so that a missing later number also undoes the earlier ones.
    size_t p = pos;
    for (int k = 0; k < n; ++k) {
        auto v = readNumber(s, p);
        if (!v) return false;
        out[k] = *v;
    }
    pos = p;
    return true;
}

} // namespace

std::vector<PathSegment> parseIconPath(std::string_view s) {
    std::vector<PathSegment> out;
    float curX = 0, curY = 0, startX = 0, startY = 0;
    bool open = false;
    // Gives a line or curve that follows a Z, or starts the string, a Move at the current point,
    // which also becomes the start the next Z returns to.
    auto ensureFigure = [&] {
        if (open) return;
        out.push_back({PathSegment::Move, {curX, curY, 0, 0, 0, 0}});
        startX = curX;
        startY = curY;
        open = true;
    };
    size_t pos = 0;
    while (pos < s.size()) {
        // Numbers must follow the letter directly: no whitespace is skipped before them.
        const char c = s[pos++];
        float v[6] = {};
        switch (c) {
        case 'M':
            if (!readNumbers(s, pos, v, 2)) break;
            out.push_back({PathSegment::Move, {v[0], v[1], 0, 0, 0, 0}});
            curX = startX = v[0];
            curY = startY = v[1];
            open = true;
            break;
        case 'L':
            if (!readNumbers(s, pos, v, 2)) break;
            ensureFigure();
            out.push_back({PathSegment::Line, {v[0], v[1], 0, 0, 0, 0}});
            curX = v[0];
            curY = v[1];
            break;
        case 'C':
            if (!readNumbers(s, pos, v, 6)) break;
            ensureFigure();
            out.push_back({PathSegment::Cubic, {v[0], v[1], v[2], v[3], v[4], v[5]}});
            curX = v[4];
            curY = v[5];
            break;
        case 'Z':
            // A Z with no open figure adds nothing, so repeated Zs give one Close.
            if (!open) break;
            out.push_back({PathSegment::Close, {}});
            curX = startX;
            curY = startY;
            open = false;
            break;
        default:
            break; // anything else is skipped
        }
    }
    return out;
}
