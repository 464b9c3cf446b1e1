// Standard Base64 (the "A-Z a-z 0-9 + /" alphabet with "=" padding) decoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes `text` encodes, or nothing when it is not canonical standard Base64 (a character
// outside the alphabet, whitespace, a length that is not a multiple of 4, padding anywhere but
// at the end, non-zero bits under the padding) or when it would decode to more than maxBytes.
std::optional<std::string> base64Decode(std::string_view text, std::size_t maxBytes);
