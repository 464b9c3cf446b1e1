/*
 * Scores a password from 0 to 4 and sets three pass/fail flags, working on bytes and folding only
 * ASCII letters to lower case. The flags are filled in first, then a score is built from length
 * and character classes, and that score is lowered for repeated patterns, common words and short
 * lengths; strengthLevelName turns it into a label.
 */
#include "net/password_strength.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::array<std::string_view, 16> kCommonWords = {
    "12345",  "111111", "abc123",  "password", "qwerty",   "azerty",   "asdfgh",  "zxcvbn",
    "letmein", "welcome", "iloveyou", "dragon", "monkey", "sunshine", "football", "parlenza",
};

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool contains(std::string_view hay, std::string_view needle) {
    return hay.find(needle) != std::string_view::npos;
}

}  // namespace

const std::array<std::string_view, 16>& commonWords() { return kCommonWords; }

PasswordCheck passwordStrength(std::string_view password, std::string_view username,
                               std::string_view email) {
    const size_t len = password.size();
    bool lower = false, upper = false, digit = false, symbol = false;
    for (char c : password) {
        if (c >= 'a' && c <= 'z') lower = true;
        else if (c >= 'A' && c <= 'Z') upper = true;
        else if (c >= '0' && c <= '9') digit = true;
        else symbol = true;
    }
    const int classes = int(lower) + int(upper) + int(digit) + int(symbol);

    PasswordCheck r{0, len >= 8, classes >= 3, true};

    const std::string p = lowerAscii(password);
    for (std::string_view w : kCommonWords)
        if (contains(p, w)) { r.notCommon = false; break; }
    // A username of two bytes or fewer is not searched for.
    if (r.notCommon && username.size() > 2 && contains(p, lowerAscii(username))) r.notCommon = false;
    if (r.notCommon) {
        // With no '@' the whole e-mail counts as its local part; a local part under 3 bytes is not
        // searched.
        const std::string local = lowerAscii(email.substr(0, email.find('@')));
        if (local.size() >= 3 && contains(p, local)) r.notCommon = false;
    }

    // Up to 2 bytes the score stays 0, though the flags are still filled in.
    if (len <= 2) return r;

    // Example: "Abcdef12" has 8 bytes and 3 classes, so s = 1 + 1 = 2; the runs "bcd", "cde" and
    // "def" count as three patterns, which drops it to 1, "Weak".
    int s = len >= 8 ? 1 : 0;
    if (classes >= 3) {
        s += 1;
        if (len >= 12) {
            s += 1;
            if (classes == 4 || len >= 16) s += 1;
        } else if (classes == 4 && len >= 10) {
            s += 1;
        }
    } else {
        if (len >= 12) s += 1;
        if (len >= 16) s += 1;
    }

    // Ascending runs ("abc", "123") and repeats ("aaa") together: two or more cost a point.
    int patterns = 0;
    for (size_t i = 0; i + 2 < len; ++i) {
        const int a = (unsigned char)password[i], b = (unsigned char)password[i + 1],
                  c = (unsigned char)password[i + 2];
        if ((b == a + 1 && c == b + 1) || (a == b && b == c)) ++patterns;
    }
    if (patterns >= 2) s -= 1;

    // A common word or name caps a positive score at 1.
    if (!r.notCommon && s > 0) s = 1;
    // Six or seven bytes score at most 1, and five or fewer score 0, whatever the classes.
    if (len <= 7) s = std::min(s, len >= 6 ? 1 : 0);
    r.score = std::max(s, 0);
    return r;
}

const char* strengthLevelName(int score) {
    static const char* const kNames[] = {"Too weak", "Weak", "Okay", "Good", "Strong"};
    return kNames[std::clamp(score, 0, 4)];
}
