// The account field rules the server enforces: the same ones the client checks before it
// sends, plus the bounds the server needs for itself.
#pragma once

#include <string>
#include <string_view>

// Trims spaces, tabs, CR and LF at both ends.
std::string trimmed(std::string_view s);

// "@" and a later "."; at most 254 bytes; no spaces or control bytes (it goes into a mail header).
bool validEmail(std::string_view email);
// 2 to 32 bytes of A-Z, a-z, 0-9, "_" and ".".
bool validUsername(std::string_view name);
// Empty, or "+" followed by 5 to 18 digits (dialling code and 4 to 14 digits).
bool validPhone(std::string_view phone);

constexpr size_t kMaxPasswordBytes = 1024;

// Empty when the password is acceptable for the account, else the message to show.
// Rules: 8 bytes or more, three of lower/upper/digit/other, none of the common words, and
// not containing the username (over 2 bytes) or the e-mail's local part (3 bytes or more).
std::string passwordProblem(std::string_view password, std::string_view username, std::string_view email);

// A-Z lowered; other bytes kept.
std::string asciiLower(std::string_view s);
