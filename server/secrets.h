// Random secrets, digests and comparisons that do not leak timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// `n` bytes from the system's secure generator.
std::string randomBytes(size_t n);

// A uniform number in [0, bound) from the secure generator; bound > 0.
uint32_t randomBelow(uint32_t bound);

// Raw 32-byte SHA-256 of `data`.
std::string sha256(std::string_view data);

// Lower-case hex, and its inverse (nothing on odd length or a non-hex digit).
std::string toHex(std::string_view bytes);
std::optional<std::string> fromHex(std::string_view hex);

// True when both strings are equal; the time taken depends only on their lengths.
bool constantTimeEqual(std::string_view a, std::string_view b);

// Overwrites the string's bytes before it is freed.
void wipe(std::string& s);
