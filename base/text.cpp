/*
 * Trimming, integer parsing and UTF-8-aware cutting over string_views.
 */
#include "base/text.h"

#include <cstdint>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view trimSpace(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

int64_t toInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    size_t start = i;
    uint64_t v = 0;
    // A negative number may reach INT64_MAX + 1, so INT64_MIN parses.
    const uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        uint64_t d = uint64_t(text[i] - '0');
        // v * 10 + d > limit exactly when v > (limit - d) / 10, tested before multiplying so v
        // never wraps.
        if (v > (limit - d) / 10) return 0;  // out of range
        v = v * 10 + d;
    }
    if (i == start) return 0;
    // Unsigned 0 - v wraps modulo 2^64 to the negative value, avoiding a signed negation of
    // INT64_MIN.
    return neg ? int64_t(0 - v) : int64_t(v);
}

std::string cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string customStatusText(std::string_view fieldText) { return cutUtf8(trimSpace(fieldText), 128); }
