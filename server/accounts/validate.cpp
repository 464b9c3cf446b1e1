/*
 * Implements the field checks declared in validate.h: trimming, ASCII lowering, shape checks for
 * e-mail, username and phone, and the password rules shared with the client's strength check.
 * Every check works on bytes, not characters.
 */
#include "server/accounts/validate.h"

#include "base/text.h"
#include "net/password_strength.h"

std::string trimmed(std::string_view s) { return std::string(trimSpace(s)); }

std::string asciiLower(std::string_view s) {
    std::string out(s);
    // Only A to Z change; bytes of 0x80 and above, such as UTF-8, are left as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool validEmail(std::string_view email) {
    if (email.empty() || email.size() > 254) return false;
    for (unsigned char c : email)
        if (c <= 0x20 || c == 0x7F) return false;
    const size_t at = email.find('@');
    return at != std::string_view::npos && email.find('.', at) != std::string_view::npos;
}

bool validUsername(std::string_view name) {
    if (name.size() < 2 || name.size() > 32) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool validPhone(std::string_view phone) {
    if (phone.empty()) return true;
    // The size includes the "+", so 6 to 19 bytes means 5 to 18 digits.
    if (phone[0] != '+' || phone.size() < 6 || phone.size() > 19) return false;
    for (char c : phone.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

std::string passwordProblem(std::string_view password, std::string_view username, std::string_view email) {
    // The length cap is checked first, so an oversized password never reaches passwordStrength.
    if (password.size() > kMaxPasswordBytes) return "That password is too long.";
    // The very check the client's checklist shows, so the two never disagree.
    const PasswordCheck r = passwordStrength(password, username, email);
    if (!r.longEnough || !r.threeClasses || !r.notCommon) return "Choose a stronger password (see the checklist).";
    return {};
}
