// UTF-8 <-> UTF-16 for message text. Malformed input never fails: a bad byte sequence or a lone
// surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
