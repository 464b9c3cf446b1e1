#include "server/accounts/validate.h"

namespace {

// Widely used weak passwords, and the product's own name.
constexpr const char* kCommonWords[] = {
    "password", "123456",   "qwerty",   "111111",  "abc123", "letmein", "welcome",  "iloveyou",
    "monkey",   "dragon",   "sunshine", "football", "princess", "admin", "passw0rd", "parlenza",
};

bool isSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string trimmed(std::string_view s) {
    while (!s.empty() && isSpaceByte(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpaceByte(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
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
    if (phone[0] != '+' || phone.size() < 6 || phone.size() > 19) return false;
    for (char c : phone.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

std::string passwordProblem(std::string_view password, std::string_view username, std::string_view email) {
    if (password.size() > kMaxPasswordBytes) return "That password is too long.";
    bool lower = false, upper = false, digit = false, other = false;
    for (char c : password) {
        if (c >= 'a' && c <= 'z') lower = true;
        else if (c >= 'A' && c <= 'Z') upper = true;
        else if (c >= '0' && c <= '9') digit = true;
        else other = true;
    }
    const int classes = int(lower) + int(upper) + int(digit) + int(other);
    const std::string p = asciiLower(password);
    bool common = false;
    for (const char* w : kCommonWords) common = common || p.find(w) != std::string::npos;
    const std::string u = asciiLower(username);
    if (u.size() > 2 && p.find(u) != std::string::npos) common = true;
    const std::string local = asciiLower(email.substr(0, email.find('@')));
    if (local.size() >= 3 && p.find(local) != std::string::npos) common = true;
    if (password.size() < 8 || classes < 3 || common) return "Choose a stronger password (see the checklist).";
    return {};
}
