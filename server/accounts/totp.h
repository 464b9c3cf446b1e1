// Time-based one-time passwords (RFC 6238: HMAC-SHA1, 30-second steps, 6 digits) and the
// base32 text (RFC 4648, no padding) that authenticator apps take the secret in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int64_t kTotpStep = 30;

std::string base32Encode(std::string_view bytes);
// Accepts upper or lower case, ignores spaces and trailing "="; nothing on any other byte.
std::optional<std::string> base32Decode(std::string_view text);

// The code for time step `step` (Unix time / 30) with `digits` digits, zero-padded.
std::string totpCode(std::string_view key, int64_t step, int digits = 6);

// Checks a 6-digit code against the steps around `now` (one step either way). Returns the
// matching step when it is later than `lastUsed`, so a code that was accepted once is
// never accepted a second time.
std::optional<int64_t> totpCheck(std::string_view key, std::string_view code, int64_t now,
                                 int64_t lastUsed);

// The otpauth URI authenticator apps read from a QR code.
std::string totpUri(std::string_view issuer, std::string_view account, std::string_view base32Secret);
