// Password strength as shown by the meter under password fields and required by the
// registration form. Everything works on bytes: a non-ASCII character counts as symbols.
#pragma once

#include <array>
#include <string_view>

struct PasswordCheck {
    int score;          // 0..4
    bool longEnough;    // at least 8 bytes
    bool threeClasses;  // at least 3 of lower, upper, digit, symbol
    bool notCommon;     // holds no common word and not the user's name or e-mail name
};

PasswordCheck passwordStrength(std::string_view password, std::string_view username,
                               std::string_view email);

// "Too weak", "Weak", "Okay", "Good", "Strong"; scores outside 0..4 are clamped.
const char* strengthLevelName(int score);

// Lower-case weak passwords a password must not contain, searched in this order.
const std::array<std::string_view, 16>& commonWords();
