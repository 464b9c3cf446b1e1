/*
 * Turns the account-related command-line options into an AccountOptions. The integer options are
 * driven by a table: kInts pairs each name with a pointer to its field and an inclusive range.
 * isAccountOption and parseAccountOption both walk that table before checking the four other
 * options by name. For the switches, gifp and cc, the field is written only when the value is
 * accepted. Unknown names and rejected values return false. accountUsageText gives the matching
 * help.
 */
#include "server/accounts/account_options.h"
#include "server/options.h"

#include <cctype>
#include <charconv>

namespace {

// Accepts exactly on, 1, off or 0, and writes out only on a match. Any other text, including
// capitals, fails and leaves out unchanged.
bool parseSwitch(const std::string& s, bool& out) {
    if (s == "on" || s == "1") return out = true, true;
    if (s == "off" || s == "0") return out = false, true;
    return false;
}

struct IntOption {
    const char* name;
    // A pointer to member, so that one table row can address any int field of AccountOptions.
    int AccountOptions::*field;
    int lo, hi;
};

// The limits allow 0, which turns a limit off. The lifetimes range from 1 second to 86400 seconds.
constexpr IntOption kInts[] = {
    {"--limit-signin", &AccountOptions::limitSignin, 0, 1000000},
    {"--limit-account", &AccountOptions::limitAccount, 0, 1000000},
    {"--limit-register", &AccountOptions::limitRegister, 0, 1000000},
    {"--limit-mail", &AccountOptions::limitMail, 0, 1000000},
    {"--limit-captcha", &AccountOptions::limitCaptcha, 0, 1000000},
    {"--limit-check", &AccountOptions::limitCheck, 0, 1000000},
    {"--limit-invite", &AccountOptions::limitInvite, 0, 1000000},
    {"--code-lifetime", &AccountOptions::codeLifetime, 1, 86400},
    {"--ticket-lifetime", &AccountOptions::ticketLifetime, 1, 86400},
    {"--captcha-lifetime", &AccountOptions::captchaLifetime, 1, 86400},
};

}  // namespace

bool isAccountOption(const std::string& name) {
    for (const IntOption& o : kInts)
        if (name == o.name) return true;
    // These names must match the ones parseAccountOption handles. Otherwise an option is
    // recognised here but every value for it is rejected.
    return name == "--captcha" || name == "--gifs" || name == "--gifp" || name == "--cc";
}

bool parseAccountOption(const std::string& name, const std::string& value, AccountOptions& o) {
    for (const IntOption& i : kInts)
        if (name == i.name) return parseIntOption(value, i.lo, i.hi, o.*i.field);
    if (name == "--captcha") return parseSwitch(value, o.captcha);
    if (name == "--gifs") return parseSwitch(value, o.gifs);
    // The provider name may be any text of at most 32 bytes. A longer value fails and leaves gifp
    // unchanged.
    if (name == "--gifp") return value.size() <= 32 && (o.gifp = value, true);
    if (name == "--cc") {
        // An empty value clears the country. Otherwise exactly two letters are required and kept
        // as typed, so "de" and "DE" pass while "D1" fails. The unsigned char casts keep isalpha
        // defined for bytes above 127.
        const bool ok = value.empty() || (value.size() == 2 && std::isalpha((unsigned char)value[0]) &&
                                          std::isalpha((unsigned char)value[1]));
        if (ok) o.cc = value;
        return ok;
    }
    return false;
}

const char* accountUsageText() {
    return "  --captcha on|off     robot check; off accepts any answer (development only)\n"
           "  --gifs on|off        offer GIF search (default off)\n"
           "  --gifp NAME          GIF provider named to clients\n"
           "  --cc CODE            two-letter country pre-selected for phone numbers (default none)\n"
           "  --limit-signin N     sign-in and code attempts per address per 15 minutes (default 30)\n"
           "  --limit-account N    failed attempts per account per 15 minutes (default 10)\n"
           "  --limit-register N   registrations per address per hour (default 10)\n"
           "  --limit-mail N       mails per address and per account per hour (default 10)\n"
           "  --limit-captcha N    robot-check pictures per address per minute (default 30)\n"
           "  --limit-check N      username checks per address per minute (default 60)\n"
           "  --limit-invite N     invite look-ups per account per minute (default 60)\n"
           "                       (a limit of 0 turns it off)\n"
           "  --code-lifetime S    mailed codes expire after S seconds (default 900)\n"
           "  --ticket-lifetime S  sign-in steps expire after S seconds (default 900)\n"
           "  --captcha-lifetime S robot-check pictures expire after S seconds (default 300)\n";
}
