// The countries offered for the phone number: display name, ISO 3166-1 alpha-2 code and
// international dialling code. Row n's flag is cell n of the flag sprite, so the order is
// fixed.
#pragma once

#include <string_view>

struct Country {
    const char* name;  // UTF-8
    const char* code;  // two upper-case letters
    int dial;          // shown after "+"
};

constexpr int kCountryCount = 252;

extern const Country countryTable[kCountryCount];

// Row whose code equals `iso2` exactly, or -1.
int countryByCode(std::string_view iso2);

// The row to use for a chosen row that may still be -1 (not chosen): row 0 then, and also
// for anything out of range.
inline int countryRowOrFirst(int row) { return row >= 0 && row < kCountryCount ? row : 0; }
