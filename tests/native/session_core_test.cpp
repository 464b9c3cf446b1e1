/*
 * Checks three pure registration helpers against fixed tables of cases: password scoring with its
 * three checklist flags and level names, the country table with its code lookup, and the register
 * form checks that yield the first failing message and the phone number to send. Most tests loop
 * over a case array and label each failure with SCOPED_TRACE, so one failing row does not hide the
 * others. The form cases all start from validForm and change one or two fields, so each row shows
 * which check fires and which checks come before it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "session/country_table.h"
#include "net/password_strength.h"
#include "session/register_checks.h"

namespace {

// Twelve bytes, all four classes, no run, no repeat, no common word.
constexpr const char* kStrong = "Kp7#vR2!mQ9x";

TEST(PasswordStrength, EmptyPassword) {
    // An empty password scores 0 and fails both length and class checks, but holds no common word,
    // so notCommon stays true.
    const PasswordCheck r = passwordStrength("", "ann", "ann@example.com");
    EXPECT_EQ(r.score, 0);
    EXPECT_FALSE(r.longEnough);
    EXPECT_FALSE(r.threeClasses);
    EXPECT_TRUE(r.notCommon);
}

TEST(PasswordStrength, Scores) {
    struct Case {
        const char* password;
        const char* username;
        const char* email;
        int score;
        bool longEnough, threeClasses, notCommon;
    };
    // Each row gives the expected score and the three flags. Flags and score are separate:
    // "aaaaaaaaaaaaaaaa" fails threeClasses yet scores 2, and "aB3!" passes threeClasses yet
    // scores 0.
    const Case cases[] = {
        // Eight ascending letters: six runs cost the only point.
        {"abcdefgh", "", "", 0, true, false, true},
        // Sixteen repeats: one class yet "Okay" by length alone.
        {"aaaaaaaaaaaaaaaa", "", "", 2, true, false, true},
        {"correcthorsebatt", "", "", 3, true, false, true},
        // Short four-class passwords are capped by length.
        {"aB3!", "", "", 0, false, true, true},
        {"aB3!xZ", "", "", 1, false, true, true},
        {"aB3", "", "", 0, false, true, true},
        {"a!", "", "", 0, false, false, true},
        {kStrong, "", "", 4, true, true, true},
        {"Kp7vR2mQ9xLw", "", "", 3, true, true, true},
        {"Kp7vR2mQ9xLw4tHn", "", "", 4, true, true, true},
        // One run is free, two cost a point.
        {"Kpabc#R2!mQ9", "", "", 4, true, true, true},
        {"Kpabc#R234mQ", "", "", 3, true, true, true},
        // Each byte of a non-ASCII character is a symbol: "ö" makes the fourth class.
        {"Kennw\xC3\xB6rt12", "", "", 3, true, true, true},
        {"Kennwort12", "", "", 2, true, true, true},
        // The user's name (more than 2 bytes) or e-mail name (3 bytes or more), any case.
        {kStrong, "MQ9", "", 1, true, true, false},
        {kStrong, "mq", "", 4, true, true, true},
        {kStrong, "", "KP7#V@example.com", 1, true, true, false},
        {kStrong, "", "kp@example.com", 4, true, true, true},
        {kStrong, "", "r2!mq", 1, true, true, false},
        {kStrong, "", "@kp7#v", 4, true, true, true},
        // The product name in any letter case is common.
        {"xParLenZa9!", "", "", 1, true, true, false},
        {"PARLENZA", "", "", 1, true, false, false},
    };
    for (const Case& c : cases) {
        // Names the password, username and e-mail in any failure, since one test body runs every
        // row.
        SCOPED_TRACE(std::string(c.password) + " / " + c.username + " / " + c.email);
        const PasswordCheck r = passwordStrength(c.password, c.username, c.email);
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.longEnough, c.longEnough);
        EXPECT_EQ(r.threeClasses, c.threeClasses);
        EXPECT_EQ(r.notCommon, c.notCommon);
    }
}

TEST(PasswordStrength, LevelNames) {
    EXPECT_STREQ(strengthLevelName(0), "Too weak");
    EXPECT_STREQ(strengthLevelName(1), "Weak");
    EXPECT_STREQ(strengthLevelName(2), "Okay");
    EXPECT_STREQ(strengthLevelName(3), "Good");
    EXPECT_STREQ(strengthLevelName(4), "Strong");
    // Ties scores to names: eight ascending letters score 0 ("Too weak") and sixteen repeats score
    // 2 ("Okay").
    EXPECT_STREQ(strengthLevelName(passwordStrength("abcdefgh", "", "").score), "Too weak");
    EXPECT_STREQ(strengthLevelName(passwordStrength("aaaaaaaaaaaaaaaa", "", "").score), "Okay");
}

TEST(PasswordStrength, CommonWordList) {
    const auto& words = commonWords();
    std::set<std::string_view> seen;
    bool hasProductName = false;
    for (std::string_view w : words) {
        SCOPED_TRACE(std::string(w));
        // Every listed word is 5 to 8 bytes of lowercase ASCII letters or digits and appears once.
        EXPECT_GE(w.size(), 5u);
        EXPECT_LE(w.size(), 8u);
        for (char c : w) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        EXPECT_TRUE(seen.insert(w).second);
        hasProductName |= w == "parlenza";
        // Found inside a longer password, whatever the case of its letters.
        std::string upper(w);
        // Uppercases only a to z, so digits in a word stay as they are.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // Wrapping the uppercased word in "#" and "Z9" shows it is found as a substring and
        // regardless of letter case.
        EXPECT_FALSE(passwordStrength("#" + upper + "Z9", "", "").notCommon);
    }
    // The product name must be on the list, which the "xParLenZa9!" and "PARLENZA" score rows rely
    // on.
    EXPECT_TRUE(hasProductName);
}

TEST(CountryTable, Rows) {
    struct Spot {
        int row;
        const char* name;
        const char* code;
        int dial;
    };
    // A dial code is not limited to three digits: row 56 has 5999, and rows 42 and 240 share dial
    // 1.
    const Spot spots[] = {
        {0, "Afghanistan", "AF", 93},
        {1, "Aland", "AX", 358},
        {42, "Canada", "CA", 1},
        {49, "Cocos (Keeling) Islands", "CC", 61},
        {56, "Curacao", "CW", 5999},
        {233, "T\xC3\xBCrkiye", "TR", 90},
        {240, "United States", "US", 1},
        {251, "Zimbabwe", "ZW", 263},
    };
    // The table holds exactly 252 rows, so valid indexes run from 0 to 251.
    EXPECT_EQ(std::size(countryTable), 252u);
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.row);
        EXPECT_STREQ(countryTable[s.row].name, s.name);
        EXPECT_STREQ(countryTable[s.row].code, s.code);
        EXPECT_EQ(countryTable[s.row].dial, s.dial);
    }
}

TEST(CountryTable, CodesAreUniqueAndFoundByCode) {
    std::set<std::string> codes;
    for (int i = 0; i < kCountryCount; ++i) {
        const std::string code = countryTable[i].code;
        SCOPED_TRACE(code);
        ASSERT_EQ(code.size(), 2u);
        EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z');
        EXPECT_TRUE(codes.insert(code).second);
        EXPECT_GT(countryTable[i].dial, 0);
        // Codes are unique and each maps back to its own row, so countryByCode returns the row
        // index of a code.
        EXPECT_EQ(countryByCode(code), i);
    }
    EXPECT_EQ(countryByCode("TR"), 233);
    EXPECT_EQ(countryByCode("XX"), -1);
    // The lookup is exact: lowercase, three-letter, unknown and empty codes all give -1.
    EXPECT_EQ(countryByCode("us"), -1);
    EXPECT_EQ(countryByCode("USA"), -1);
    EXPECT_EQ(countryByCode(""), -1);
}

TEST(RegisterChecks, TrimField) {
    EXPECT_EQ(trimField(" \t\r\nann lee\n\r\t "), "ann lee");
    EXPECT_EQ(trimField(" \t "), "");
    // Trimming strips space, tab, CR and LF from both ends but leaves a vertical tab.
    EXPECT_EQ(trimField("\vann"), "\vann");
}

// Builds a form that passes every check, with phone left empty, so each case below can break one
// thing.
RegisterForm validForm() {
    RegisterForm f;
    f.email = "ann@example.com";
    f.username = "ann_lee";
    f.password = kStrong;
    f.confirmation = kStrong;
    f.ageConfirmed = true;
    f.termsAccepted = true;
    f.connected = true;
    return f;
}

TEST(RegisterChecks, FirstFailingMessage) {
    const std::string kEmail = "Enter a valid email address.";
    const std::string kUser = "Username: 2-32 characters, letters, numbers, _ and . only.";
    const std::string kPhone = "Enter the phone number without the country code, digits only.";
    const std::string kPassword = "Choose a stronger password (see the checklist).";
    const std::string kMatch = "Passwords don't match.";
    const std::string kAge = "Please confirm you meet the minimum age.";
    const std::string kTerms = "Please accept the Terms of Service and Privacy Policy.";
    const std::string kOffline = "Not connected to the server yet.";

    struct Case {
        const char* what;
        void (*edit)(RegisterForm&);
        std::string message;
    };
    // The expected messages show the check order: e-mail, username, phone, password, confirmation,
    // age, terms, then connection.
    const Case cases[] = {
        {"valid", [](RegisterForm&) {}, ""},
        {"padded fields", [](RegisterForm& f) {
             // E-mail, username and phone are trimmed before checking, so padding alone does not
             // fail.
             f.email = " \tann@example.com\r\n";
             f.username = "  ann_lee\n";
             f.phone = " 555 1234 ";
         }, ""},
        {"no @", [](RegisterForm& f) { f.email = "ann.example.com"; }, kEmail},
        {"dot only before @", [](RegisterForm& f) { f.email = "ann.lee@example"; }, kEmail},
        {"empty form", [](RegisterForm& f) { f = RegisterForm{}; }, kEmail},
        {"username 1 byte", [](RegisterForm& f) { f.username = "a"; }, kUser},
        {"username 33 bytes", [](RegisterForm& f) { f.username = std::string(33, 'a'); }, kUser},
        {"username with -", [](RegisterForm& f) { f.username = "ann-lee"; }, kUser},
        {"username inner space", [](RegisterForm& f) { f.username = "ann lee"; }, kUser},
        {"username 2 bytes", [](RegisterForm& f) { f.username = "a."; }, ""},
        {"username 32 bytes", [](RegisterForm& f) { f.username = std::string(32, 'Z'); }, ""},
        {"phone 3 digits", [](RegisterForm& f) { f.phone = "123"; }, kPhone},
        {"phone 15 digits", [](RegisterForm& f) { f.phone = "123456789012345"; }, kPhone},
        {"phone 4 digits", [](RegisterForm& f) { f.phone = "1234"; }, ""},
        {"phone 14 digits", [](RegisterForm& f) { f.phone = "12345678901234"; }, ""},
        {"phone punctuation", [](RegisterForm& f) { f.phone = "(555) 123-4567"; }, ""},
        {"phone with +", [](RegisterForm& f) { f.phone = "+555 1234"; }, kPhone},
        {"phone with letter", [](RegisterForm& f) { f.phone = "555 1234 x"; }, kPhone},
        {"phone without digits", [](RegisterForm& f) { f.phone = "none"; }, ""},
        {"one class only", [](RegisterForm& f) {
             // Sixteen repeats score "Okay" but fail threeClasses, and the form still rejects the
             // password.
             f.password = f.confirmation = "aaaaaaaaaaaaaaaa";
         }, kPassword},
        {"too short", [](RegisterForm& f) { f.password = f.confirmation = "aB3!xZ9"; }, kPassword},
        {"holds the username", [](RegisterForm& f) {
             // The username is trimmed and matched against the password regardless of case.
             f.username = " Ann_Lee ";
             f.password = f.confirmation = "#7ann_leeQx9";
         }, kPassword},
        {"holds the e-mail name", [](RegisterForm& f) {
             f.email = "Qx9z@example.com";
             // The e-mail name "Qx9z" is found as "qx9Z" inside the password, regardless of case.
             f.password = f.confirmation = "Kp7#vqx9Z!mW";
         }, kPassword},
        {"common word", [](RegisterForm& f) { f.password = f.confirmation = "Parlenza#2024"; }, kPassword},
        {"mismatch", [](RegisterForm& f) { f.confirmation = "Kp7#vR2!mQ9y"; }, kMatch},
        {"confirmation not trimmed", [](RegisterForm& f) { f.confirmation += " "; }, kMatch},
        {"age unticked", [](RegisterForm& f) { f.ageConfirmed = false; }, kAge},
        {"terms unticked offline", [](RegisterForm& f) {
             // With terms unticked and no connection, only the terms message is reported, because
             // terms are checked first.
             f.termsAccepted = false;
             f.connected = false;
         }, kTerms},
        {"offline", [](RegisterForm& f) { f.connected = false; }, kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterForm f = validForm();
        c.edit(f);
        EXPECT_EQ(registerCheckMessage(f), c.message);
    }
}

TEST(RegisterChecks, PhoneToSend) {
    struct Case {
        const char* phone;
        int country;
        const char* sent;
    };
    const Case cases[] = {
        {"", -1, ""},
        {" \t", 42, ""},
        {"none", 42, ""},
        {"555 1234", -1, "+935551234"},
        {"(555) 123-4567", 240, "+15551234567"},
        {" 0612 34\r\n", 233, "+90061234"},
        {"4711", 16, "+9944711"},
        {"4711", 56, "+59994711"},
        {"4711", 252, "+934711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + " @ " + std::to_string(c.country));
        EXPECT_EQ(phoneToSend(c.phone, c.country), c.sent);
    }
}

}  // namespace
