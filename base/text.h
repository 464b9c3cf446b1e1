// Small text helpers shared by every layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `s` without leading and trailing spaces, tabs, CR and LF.
std::string_view trimSpace(std::string_view s);

// Decimal integer with optional sign and leading white space; 0 when there is none or it is out
// of range.
int64_t toInt(std::string_view text);

// At most maxBytes bytes, cut after the last whole character that fits (a cut never leaves part
// of a UTF-8 sequence behind).
std::string cutUtf8(std::string_view text, size_t maxBytes);

// What "presence" sends as the custom status: the field's text trimmed and cut to 128 bytes.
std::string customStatusText(std::string_view fieldText);
