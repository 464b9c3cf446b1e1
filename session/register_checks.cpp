/*
 * Validates the registration fields in a fixed order and builds the phone string sent with the
 * request. registerCheckMessage trims e-mail, username and phone, runs the private format checks,
 * the shared password-strength check, then the confirmation, checkbox and connection checks, and
 * returns the first failure's text. phoneDigits serves both the phone check and phoneToSend.
 */
#include "session/register_checks.h"

#include "base/text.h"
#include "session/country_table.h"
#include "net/password_strength.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool validEmail(std::string_view email) {
    const size_t at = email.find('@');
    return at != std::string_view::npos && email.find('.', at) != std::string_view::npos;
}

bool validUsername(std::string_view name) {
    // ASCII letters, digits, '_' and '.', 2 to 32 bytes: "ab" passes, "a-b" fails at the dash.
    if (name.size() < 2 || name.size() > 32) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

// An empty number is fine (the field is optional); otherwise 4-14 digits, written with
// nothing but digits, spaces, dashes and brackets.
bool validPhone(std::string_view phone) {
    const std::string digits = phoneDigits(phone);
    if (digits.empty()) return true;
    // "(020) 123-456" has nine digits and only allowed characters, so it passes; "12+34" has four
    // digits but fails on the '+'.
    if (digits.size() < 4 || digits.size() > 14) return false;
    return phone.find_first_not_of("0123456789 -()") == std::string_view::npos;
}

}  // namespace

std::string_view trimField(std::string_view s) { return trimSpace(s); }

std::string phoneDigits(std::string_view phone) {
    std::string digits;
    for (char c : phone)
        if (isDigit(c)) digits += c;
    return digits;
}

std::string registerCheckMessage(const RegisterForm& form) {
    const std::string_view email = trimField(form.email);
    const std::string_view username = trimField(form.username);
    const std::string_view phone = trimField(form.phone);

    if (!validEmail(email)) return "Enter a valid email address.";
    if (!validUsername(username)) return "Username: 2-32 characters, letters, numbers, _ and . only.";
    if (!validPhone(phone)) return "Enter the phone number without the country code, digits only.";
    // The password is scored against the trimmed username and e-mail; any one of the three flags
    // failing rejects it.
    const PasswordCheck pw = passwordStrength(form.password, username, email);
    if (!pw.longEnough || !pw.threeClasses || !pw.notCommon)
        return "Choose a stronger password (see the checklist).";
    if (form.password != form.confirmation) return "Passwords don't match.";
    if (!form.ageConfirmed) return "Please confirm you meet the minimum age.";
    if (!form.termsAccepted) return "Please accept the Terms of Service and Privacy Policy.";
    // The connection is checked last, so an offline user still sees every form problem first.
    if (!form.connected) return "Not connected to the server yet.";
    return {};
}

std::string phoneToSend(std::string_view phone, int phoneCountry) {
    const std::string digits = phoneDigits(trimField(phone));
    if (digits.empty()) return {};
    std::string sent = "+";
    // A country of -1 or out of range uses row 0; with a row whose dial is 44, " 12 34 " becomes
    // "+441234".
    sent += std::to_string(countryTable[countryRowOrFirst(phoneCountry)].dial);
    sent += digits;
    return sent;
}
