// UTF-8 and UTF-16 conversions for the Windows calls, which take UTF-16.
#pragma once

#include <string>
#include <string_view>

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view text);
