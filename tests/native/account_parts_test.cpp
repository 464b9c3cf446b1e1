// The pure parts behind the account flows: base32 and authenticator codes, rate limits,
// field rules, robot-check pictures, mail files, password hashes, the database and its codes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <sstream>
#include <sys/stat.h>

#include "server/accounts/codes.h"
#include "server/accounts/tokens.h"
#include "server/accounts/validate.h"
#include "server/accounts/captcha.h"
#include "server/db.h"
#include "server/accounts/mail.h"
#include "server/options.h"
#include "server/accounts/password_hash.h"
#include "server/ratelimit.h"
#include "server/secrets.h"
#include "server/accounts/totp.h"
#include "tests/support/account_steps.h"
#include "tests/support/temp_dir.h"

namespace {

// A 6-digit code that differs from `code`.
std::string otherThan(const std::string& code) { return code == "111111" ? "222222" : "111111"; }

// Returns only the permission bits (st_mode & 0777), or -1 when stat fails, so a missing path
// never equals an expected mode such as 0600.
int modeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace

// Starts from the defaults (robot check on, code lifetime 900) and checks that each flag lands in
// o.acct. Values can be given as a separate argument or joined with '=', as "--gifs=on" shows.
TEST(ServerAccountOptions, ParseAndRefuse) {
    Options o;
    std::string err;
    EXPECT_TRUE(o.acct.captcha);
    EXPECT_EQ(o.acct.codeLifetime, 900);
    // A limit of 0 is accepted here, while a code lifetime of 0 is among the refused cases below.
    ASSERT_EQ(parseOptions({"--captcha", "off", "--gifs=on", "--gifp", "provider-b", "--cc", "de", "--limit-signin", "0",
                            "--limit-mail", "3", "--code-lifetime", "60"}, o, err), ParseResult::Run) << err;
    EXPECT_FALSE(o.acct.captcha);
    EXPECT_TRUE(o.acct.gifs);
    EXPECT_EQ(o.acct.gifp, "provider-b");
    EXPECT_EQ(o.acct.cc, "de");
    EXPECT_EQ(o.acct.limitSignin, 0);
    EXPECT_EQ(o.acct.limitMail, 3);
    EXPECT_EQ(o.acct.codeLifetime, 60);
    // The refused cases are a value outside on/off, a country code that is not two letters, a
    // negative limit, a zero lifetime, a non-number, and a flag left without its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--captcha", "maybe"}, {"--cc", "DEU"}, {"--cc", "1A"}, {"--limit-check", "-1"}, {"--code-lifetime", "0"},
        {"--ticket-lifetime", "x"}, {"--captcha"},
    };
    for (const auto& args : bad) {
        // A fresh Options for each case means a refusal cannot depend on what an earlier case
        // parsed.
        Options fresh;
        EXPECT_EQ(parseOptions(args, fresh, err), ParseResult::Error) << args[0];
    }
    EXPECT_NE(std::string(usageText()).find("--captcha on|off"), std::string::npos);
}

TEST(ServerBase32, KnownVectorsAndRoundTrip) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "MY"}, {"fo", "MZXQ"}, {"foo", "MZXW6"}, {"foob", "MZXW6YQ"},
        {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI"},
    };
    // Each pair is checked in both directions. Encoding writes no '=' padding, so "f" becomes just
    // "MY".
    for (auto [raw, text] : vectors) {
        EXPECT_EQ(base32Encode(raw), text);
        EXPECT_EQ(base32Decode(text), raw);
    }
    // Decoding ignores case, spaces and trailing '=' padding.
    EXPECT_EQ(base32Decode("mzxw 6ytb oi======"), "foobar");
    EXPECT_FALSE(base32Decode("MZXW1"));  // "1" is not in the alphabet
    // A random 20-byte key covers byte values the text vectors never reach.
    const std::string key = randomBytes(20);
    EXPECT_EQ(base32Decode(base32Encode(key)), key);
}

TEST(ServerTotp, MatchesTheReferenceVectorsAndOathtool) {
    const std::string key = "12345678901234567890";
    const std::pair<int64_t, const char*> vectors[] = {
        {59, "94287082"}, {1111111109, "07081804"}, {1111111111, "14050471"},
        {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"},
    };
    // totpCode takes the 30-second step count, not the time. For example, t = 59 gives step 1, and
    // 8 is the number of digits.
    for (auto [t, code] : vectors) EXPECT_EQ(totpCode(key, t / 30, 8), code) << t;

    const std::string secret = base32Encode(randomBytes(20));
    const int64_t t = 1700000000;
    // Compares the code with the external-tool helper for the same base32 secret at step
    // 1700000000 / 30 = 56666666.
    EXPECT_EQ(totpCode(*base32Decode(secret), t / 30), oathtoolCode(secret, t));
}

TEST(ServerTotp, WindowAndReplay) {
    const std::string key = randomBytes(20);
    // 1700000015 / 30 gives step 56666667, which began 5 s earlier at 1700000010.
    const int64_t now = 1700000015, step = now / 30;
    // totpCheck returns the step that matched. The last argument is the last step already
    // accepted, and 0 here means none.
    EXPECT_EQ(totpCheck(key, totpCode(key, step), now, 0), step);
    EXPECT_EQ(totpCheck(key, totpCode(key, step - 1), now, 0), step - 1);
    EXPECT_EQ(totpCheck(key, totpCode(key, step + 1), now, 0), step + 1);
    // The window is one step on either side, so codes two steps away fail.
    EXPECT_FALSE(totpCheck(key, totpCode(key, step - 2), now, 0));
    EXPECT_FALSE(totpCheck(key, totpCode(key, step + 2), now, 0));
    // A step accepted before (or an earlier one) never passes again.
    EXPECT_FALSE(totpCheck(key, totpCode(key, step), now, step));
    EXPECT_FALSE(totpCheck(key, totpCode(key, step - 1), now, step));
    // Wrong lengths and non-digit codes fail, so six digits are expected.
    for (const char* bad : {"", "12345", "1234567", "12a456"}) EXPECT_FALSE(totpCheck(key, bad, now, 0)) << bad;
}

TEST(ServerRateLimit, BucketsRefillAndStayBounded) {
    // 3 tokens that refill over 60 s, which is one token every 20 s.
    RateLimiter r = makeLimiter(3, 60);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rateTake(r, "a", 100));
    EXPECT_FALSE(rateAllows(r, "a", 100));
    EXPECT_FALSE(rateTake(r, "a", 100));
    EXPECT_TRUE(rateTake(r, "b", 100));  // keys are independent
    // At 119 only 19 s have passed since 100, which is 0.95 of a token, so there is still nothing
    // to take.
    EXPECT_FALSE(rateTake(r, "a", 119));
    EXPECT_TRUE(rateAllows(r, "a", 120.5));  // one token back after a third of the window
    EXPECT_TRUE(rateAllows(r, "a", 120.5));  // looking takes nothing
    EXPECT_TRUE(rateTake(r, "a", 120.5));
    EXPECT_FALSE(rateTake(r, "a", 120.5));

    // "a" last took at 120.5 and needs 60 s to refill; "b" needed 20 s. By 200 both are full, and
    // a full bucket is dropped.
    ratePrune(r, 200);  // both buckets are full again
    EXPECT_TRUE(r.buckets.empty());

    r.maxKeys = 2;
    EXPECT_TRUE(rateTake(r, "x", 300));
    EXPECT_TRUE(rateTake(r, "y", 300));
    // The new key "z" is refused while the table holds maxKeys buckets that are still partly used.
    EXPECT_FALSE(rateTake(r, "z", 300));  // full and nothing to prune
    // By 400, x and y have refilled, so they are pruned to make room for z.
    EXPECT_TRUE(rateTake(r, "z", 400));   // x and y refilled and were dropped

    // A capacity of 0 means no limit at all.
    RateLimiter off = makeLimiter(0, 60);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(rateTake(off, "k", 0));
}

TEST(ServerAccountRules, Fields) {
    for (const char* ok : {"a@b.c", "first.last+tag@example.co.uk"}) EXPECT_TRUE(validEmail(ok)) << ok;
    // An address needs an '@' with a dot after it, and no spaces, newline or DEL byte.
    for (const char* bad : {"", "ab.c", "a.b@c", "a @b.c", "a@b.c\n", "a@b.c\x7f"}) EXPECT_FALSE(validEmail(bad)) << bad;
    // This 255-byte address is refused even though its form is valid.
    EXPECT_FALSE(validEmail(std::string(250, 'a') + "@b.cd"));

    // Usernames are 2 to 32 bytes of letters, digits, '_' and '.'. The 33-byte name below fails,
    // as do '-', a space and non-ASCII bytes.
    for (const char* ok : {"ab", "A_b.9", "abcdefghijklmnopqrstuvwxyz012345"}) EXPECT_TRUE(validUsername(ok)) << ok;
    for (const char* bad : {"a", "abcdefghijklmnopqrstuvwxyz0123456", "a b", "a-b", "ü1"})
        EXPECT_FALSE(validUsername(bad)) << bad;

    // The phone number is optional. Otherwise it is '+' and 5 to 18 digits, with no spaces or
    // dashes: "+1555" has 4 digits and the failing long one has 19.
    for (const char* ok : {"", "+15551", "+491512345678901234"}) EXPECT_TRUE(validPhone(ok)) << ok;
    for (const char* bad : {"5551234", "+1555", "+4915123456789012345", "+1 5551234", "+1-5551234"})
        EXPECT_FALSE(validPhone(bad)) << bad;

    // Only the ends are trimmed (space, tab, CR, LF); the inner space stays.
    EXPECT_EQ(trimmed(" \t\r\nx y\n "), "x y");
}

TEST(ServerAccountRules, Passwords) {
    struct Case {
        std::string password, user, email;
        bool ok;
    };
    const Case cases[] = {
        {"Velvet-Harbor-42", "", "", true},
        {"abcDEF12", "", "", true},               // 8 bytes, three classes
        {"abcDEF1", "", "", false},               // 7 bytes
        {"abcdefgh12", "", "", false},            // two classes
        {"zz\xc3\xa4Zz11", "", "", true},         // a non-ASCII byte counts as "other"
        {"MyQwerty#1", "", "", false},            // common word, any case
        {"Parlenza#1", "", "", false},            // the product's name
        {"Jo-Smith-77x", "jo", "", true},         // names of 2 bytes do not count
        {"Joe-Smith-77x", "joe", "", false},
        {"Xyz-Smith-77", "", "xyz@example.org", false},
        {"Xy-Smith-77a", "", "xy@example.org", true},  // local parts under 3 bytes do not count
        {"Aa1!" + std::string(1021, 'q'), "", "", false},
    };
    // An empty problem string means the password is accepted. The user name and the email's local
    // part count against the password only from 3 bytes on, and the match ignores case ("Joe" in
    // "joe").
    for (const Case& c : cases) EXPECT_EQ(passwordProblem(c.password, c.user, c.email).empty(), c.ok) << c.password;
}

TEST(ServerCaptcha, PictureDecodesAndEachIdAnswersOnce) {
    CaptchaStore store;
    Captcha c = newCaptcha(store, 1000, 300);
    // The store maps each id to its answer, which is how the test learns the right text.
    const std::string answer = store.byId.at(c.id).answer;
    EXPECT_EQ(answer.size(), size_t(kCaptchaLength));
    for (char ch : answer) EXPECT_NE(kCaptchaAlphabet.find(ch), std::string_view::npos);

    // libpng's simplified API decodes the PNG to one gray byte per pixel, so px.size() equals
    // width times height.
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, c.png.data(), c.png.size()));
    img.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(img.width, png_uint_32(kCaptchaWidth));
    EXPECT_EQ(img.height, png_uint_32(kCaptchaHeight));
    // The characters are drawn dark on a light background.
    const size_t dark = size_t(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v < 100; }));
    // Between 5% and 50% of the pixels are dark: enough to hold characters, but not a filled
    // picture.
    EXPECT_GT(dark, px.size() / 20);
    EXPECT_LT(dark, px.size() / 2);

    // Surrounding spaces and one lowercased character still pass, so the check trims and ignores
    // case.
    std::string typed = " " + answer + " ";
    typed[2] = char(std::tolower((unsigned char)typed[2]));
    EXPECT_EQ(checkCaptcha(store, c.id, typed, 1001, true), CaptchaResult::Ok);
    // After one check the id is gone: the right answer now gives Unknown.
    EXPECT_EQ(checkCaptcha(store, c.id, answer, 1001, true), CaptchaResult::Unknown);

    Captcha w = newCaptcha(store, 1000, 300);
    EXPECT_EQ(checkCaptcha(store, w.id, "ZZZZZ", 1001, true), CaptchaResult::Wrong);
    Captcha e = newCaptcha(store, 1000, 300);
    // Made at 1000 with lifetime 300, the picture is already unknown at exactly 1300.
    EXPECT_EQ(checkCaptcha(store, e.id, store.byId.at(e.id).answer, 1300, true), CaptchaResult::Unknown);
    // An empty answer is reported as Empty before the id is looked up.
    EXPECT_EQ(checkCaptcha(store, "nope", "", 1001, true), CaptchaResult::Empty);
    // Switched off, anything non-empty passes, even without a picture.
    EXPECT_EQ(checkCaptcha(store, "nope", "x", 1001, false), CaptchaResult::Ok);
    EXPECT_EQ(checkCaptcha(store, "nope", " ", 1001, false), CaptchaResult::Empty);

    // Five pictures expiring at 2010 to 2014. Pruning at 2012 removes those at 2012 and earlier.
    for (int i = 0; i < 5; ++i) newCaptcha(store, 2000 + i, 10);
    pruneCaptchas(store, 2012);
    EXPECT_EQ(store.byId.size(), 2u);  // those expiring at 2013 and 2014
    // At the cap the oldest picture makes room.
    store.maxEntries = 2;
    const std::string oldest = store.order.front();
    newCaptcha(store, 2012, 10);
    EXPECT_EQ(store.byId.size(), 2u);
    EXPECT_EQ(store.byId.count(oldest), 0u);
}

TEST(ServerMail, OneOwnerOnlyFilePerMail) {
    TempDir tmp;
    const std::string dir = tmp / "mail";
    std::string error;
    // writeMail returns the new file's path, or "" with error set. Two mails to the same address
    // still get distinct files.
    const std::string a = writeMail(dir, "x@example.org", "Hello", "line one\nline two\n", error);
    const std::string b = writeMail(dir, "x@example.org", "Hello", "again", error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_NE(a, b);
    // The folder is owner-only (0700) and each mail file is owner read/write (0600).
    EXPECT_EQ(modeOf(dir), 0700);
    EXPECT_EQ(modeOf(a), 0600);
    std::ifstream f(a, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    EXPECT_NE(text.find("\r\nTo: x@example.org\r\nSubject: Hello\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nDate: "), std::string::npos);
    // The headers use CRLF, and the body's LF line ends are turned into CRLF after the blank line.
    EXPECT_EQ(text.substr(text.find("\r\n\r\n")), "\r\n\r\nline one\r\nline two\r\n");
    // A folder cannot be made under /proc, so the call fails and reports why.
    EXPECT_TRUE(writeMail("/proc/nope", "x@example.org", "s", "b", error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(ServerPasswordHash, Argon2id) {
    const std::string h = hashPassword("Velvet-Harbor-42");
    // The hash is a PHC-style string with fixed argon2id parameters in its prefix.
    EXPECT_EQ(h.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << h;
    EXPECT_TRUE(verifyPassword("Velvet-Harbor-42", h));
    EXPECT_FALSE(verifyPassword("Velvet-Harbor-43", h));
    EXPECT_NE(hashPassword("Velvet-Harbor-42"), h);  // salted
    EXPECT_FALSE(verifyPassword("x", "not a hash"));
    // Text that is not a hash, and a hash of the argon2i variant, both fail verification.
    EXPECT_FALSE(verifyPassword("x", "$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA"));
}

// Each test gets a fresh database file in its own temporary folder. addUser inserts a minimal user
// whose email is built from the name and returns the new row id.
struct ServerDb : ::testing::Test {
    TempDir tmp;
    Db db;
    std::string path() const { return tmp / "parlenza.db"; }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(openDb(db, path(), error)) << error;
    }
    int64_t addUser(const char* name) {
        Stmt q(db, "INSERT INTO users (name, email, pw_hash, created) VALUES (?1, ?1 || '@example.org', 'h', 0)");
        q.bind(1, name).run();
        return lastInsertId(db);
    }
};

TEST_F(ServerDb, MigratesOnceAndRefusesANewerSchema) {
    // A new database ends at a schema version equal to the number of migrations.
    EXPECT_EQ(schemaVersion(db), int(schemaMigrations().size()));
    EXPECT_EQ(modeOf(path()), 0600);
    {
        // The braces end each statement before closeDb runs.
        Stmt mode(db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.row());
        EXPECT_EQ(mode.text(0), "wal");
    }
    const int64_t uid = addUser("ann");
    closeDb(db);

    std::string error;
    ASSERT_TRUE(openDb(db, path(), error)) << error;  // reopening keeps the data
    {
        Stmt q(db, "SELECT name FROM users WHERE id = ?1");
        q.bind(1, uid);
        ASSERT_TRUE(q.row());
        EXPECT_EQ(q.text(0), "ann");
    }
    // A user_version above the known migration count makes the next open refuse the file with
    // "newer server".
    Stmt(db, "PRAGMA user_version = 999").run();
    closeDb(db);
    EXPECT_FALSE(openDb(db, path(), error));
    EXPECT_NE(error.find("newer server"), std::string::npos) << error;
}

TEST_F(ServerDb, MailCodesCountAttemptsAndAreReplaced) {
    const int64_t uid = addUser("ann");
    // The 1000 is the expiry instant and the last argument of checkCode is the current time.
    // Issuing again for the same purpose replaces the earlier code.
    const std::string first = issueCode(db, uid, "verify", 1000);
    ASSERT_EQ(first.size(), 6u);
    const std::string second = issueCode(db, uid, "verify", 1000);
    // The check is skipped when the two random codes happen to be equal.
    if (first != second) EXPECT_EQ(checkCode(db, uid, "verify", first, 10), CodeResult::Wrong);
    EXPECT_EQ(checkCode(db, uid, "reset", second, 10), CodeResult::None);  // purposes are apart
    // Spaces around the typed code are ignored. A matched code is used up, as the next line shows.
    EXPECT_EQ(checkCode(db, uid, "verify", " " + second + " ", 10), CodeResult::Ok);
    EXPECT_EQ(checkCode(db, uid, "verify", second, 10), CodeResult::None);  // used up

    const std::string third = issueCode(db, uid, "email", 1000, "new@example.org");
    // The first kMaxCodeAttempts - 1 misses give Wrong. The next miss gives TooMany and removes
    // the code, so even the right one then gives None.
    for (int i = 1; i < kMaxCodeAttempts; ++i)
        EXPECT_EQ(checkCode(db, uid, "email", otherThan(third), 10), CodeResult::Wrong);
    EXPECT_EQ(checkCode(db, uid, "email", otherThan(third), 10), CodeResult::TooMany);
    EXPECT_EQ(checkCode(db, uid, "email", third, 10), CodeResult::None);

    const std::string fourth = issueCode(db, uid, "email", 1000, "new@example.org");
    std::string email;
    // The optional out-parameter receives the address stored with the code.
    EXPECT_EQ(checkCode(db, uid, "email", fourth, 999, &email), CodeResult::Ok);
    EXPECT_EQ(email, "new@example.org");
    issueCode(db, uid, "reset", 1000);
    // At the expiry instant the result is Expired whatever code is typed, so expiry is checked
    // before the code is compared.
    EXPECT_EQ(checkCode(db, uid, "reset", "000000", 1000), CodeResult::Expired);
}

TEST_F(ServerDb, RecoveryCodesWorkOnce) {
    const int64_t uid = addUser("ann"), other = addUser("bob");
    // Ten codes, each containing a '-'.
    const auto codes = newRecoveryCodes(db, uid);
    ASSERT_EQ(codes.size(), 10u);
    std::string spoken = codes[0];
    spoken.erase(spoken.find('-'), 1);
    for (char& c : spoken) c = char(std::toupper((unsigned char)c));
    // Codes belong to their user: bob cannot use ann's.
    EXPECT_FALSE(useRecoveryCode(db, other, codes[0]));
    // The match ignores the dash and letter case. The code is used up afterwards, so the original
    // spelling then fails.
    EXPECT_TRUE(useRecoveryCode(db, uid, spoken));
    EXPECT_FALSE(useRecoveryCode(db, uid, codes[0]));
    EXPECT_TRUE(useRecoveryCode(db, uid, codes[1]));
    // New codes replace the old ones.
    newRecoveryCodes(db, uid);
    EXPECT_FALSE(useRecoveryCode(db, uid, codes[2]));
}

TEST_F(ServerDb, TicketsAndSessions) {
    const int64_t uid = addUser("ann");
    // 100 is the expiry: the ticket is found at 99 and gone at 100, and only under its own
    // purpose.
    const std::string t = createTicket(db, uid, "2fa", 100);
    EXPECT_EQ(t.size(), 64u);
    EXPECT_TRUE(findTicket(db, t, "2fa", 99));
    EXPECT_FALSE(findTicket(db, t, "verify", 99));
    EXPECT_FALSE(findTicket(db, t, "2fa", 100));
    // pruneExpired deletes the ticket's row, so it is missing even when looked up at time 0.
    pruneExpired(db, 100);
    EXPECT_FALSE(findTicket(db, t, "2fa", 0));

    int64_t sid = 0;
    // createSession fills sid with the session's row id, which deleteSession takes later.
    const std::string token = createSession(db, uid, 5, sid);
    auto s = findSession(db, token, 6);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->uid, uid);
    EXPECT_EQ(s->id, sid);
    std::string upper = token;
    for (char& c : upper) c = char(std::toupper((unsigned char)c));
    EXPECT_TRUE(findSession(db, upper, 6));  // the same bytes
    // A token missing its first character finds nothing, so the lookup needs the whole token.
    EXPECT_FALSE(findSession(db, token.substr(1), 6));
    deleteSession(db, sid);
    EXPECT_FALSE(findSession(db, token, 6));
}
