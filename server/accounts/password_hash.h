// Argon2id password hashes in the standard encoded form ("$argon2id$v=19$m=...").
#pragma once

#include <string>
#include <string_view>

// Cost: 19 MiB of memory, 2 passes, one lane (tens of milliseconds per hash).
std::string hashPassword(std::string_view password);
// False for a wrong password and for a malformed hash.
bool verifyPassword(std::string_view password, const std::string& encoded);
