// Codes sent by mail (6 digits, a few attempts, replaced by a new one) and two-factor
// recovery codes (single use). Only their SHA-256 is stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"

constexpr int kMaxCodeAttempts = 5;
constexpr int kRecoveryCodeCount = 10;

// purpose: "verify", "reset" or "email" (then `email` is the new address). Replaces any
// earlier code of the same purpose. Returns the code, or empty on a database error.
std::string issueCode(Db& db, int64_t uid, std::string_view purpose, int64_t expires,
                      std::string_view email = {});

enum class CodeResult { Ok, Wrong, TooMany, Expired, None };
// Ok uses the code up (and sets `email` to the address stored with it). Wrong counts an
// attempt; the attempt that reaches the limit answers TooMany and removes the code.
CodeResult checkCode(Db& db, int64_t uid, std::string_view purpose, std::string_view code,
                     int64_t now, std::string* email = nullptr);
void deleteCodes(Db& db, int64_t uid, std::string_view purpose);

// Ten new recovery codes ("xxxxx-xxxxx"), replacing the old ones.
std::vector<std::string> newRecoveryCodes(Db& db, int64_t uid);
// True (and the code used up) when it is one of the account's recovery codes. Case, spaces
// and dashes do not matter.
bool useRecoveryCode(Db& db, int64_t uid, std::string_view code);
void deleteRecoveryCodes(Db& db, int64_t uid);
