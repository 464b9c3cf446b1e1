// Small text helpers shared by every layer.
#pragma once

#include <string_view>

// `s` without leading and trailing spaces, tabs, CR and LF.
std::string_view trimSpace(std::string_view s);
