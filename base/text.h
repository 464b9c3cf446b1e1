// Small text helpers shared by every layer.
#pragma once

#include <cstdint>
#include <string_view>

// `s` without leading and trailing spaces, tabs, CR and LF.
std::string_view trimSpace(std::string_view s);

// Decimal integer with optional sign and leading white space; 0 when there is none or it is out
// of range.
int64_t toInt(std::string_view text);
