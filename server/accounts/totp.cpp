/*
 * Implements the TOTP pieces. These are base32 coding of the shared secret, the HMAC-SHA1 code for
 * one 30-second step, a check that tries neighbouring steps and refuses steps already used, and
 * the otpauth URI an authenticator scans. Secrets are kept as base32 text and decoded to raw key
 * bytes before totpCode and totpCheck see them.
 */
#include "server/accounts/totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "server/secrets.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string base32Encode(std::string_view bytes) {
    std::string out;
    // Holds the bits not yet written. At most 12 are unread at once (under 5 left plus 8 new), so
    // high bits lost to the 32-bit shift have always been written already.
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char b : bytes) {
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            // Takes the oldest 5 unread bits. A 20-byte secret is 160 bits and gives exactly 32
            // characters with nothing left over.
            out += kAlphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // Leftover 1 to 4 bits are padded with zero bits into one last character, and no "=" is added.
    if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31];
    return out;
}

std::optional<std::string> base32Decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a';
        else if (c >= '2' && c <= '7') v = c - '2' + 26;
        else return std::nullopt;
        buffer = buffer << 5 | uint32_t(v);
        bits += 5;
        // Every 8 bits make one byte, and fewer than 8 bits left at the end are dropped, so 32
        // characters give back 20 bytes.
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

std::string totpCode(std::string_view key, int64_t step, int digits) {
    unsigned char msg[8];
    // Writes the step as an 8-byte big-endian counter.
    for (int i = 7; i >= 0; --i) {
        msg[i] = uint8_t(step & 0xFF);
        step >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.data(), int(key.size()), msg, sizeof msg, mac, &len);
    // Dynamic truncation: SHA-1 gives 20 bytes and the offset is 0 to 15, so the highest byte read
    // is index 18. The top bit is masked off to leave a 31-bit number.
    const int off = mac[len - 1] & 0x0F;
    uint32_t bin = uint32_t(mac[off] & 0x7F) << 24 | uint32_t(mac[off + 1]) << 16 |
                   uint32_t(mac[off + 2]) << 8 | uint32_t(mac[off + 3]);
    uint32_t mod = 1;
    for (int i = 0; i < digits; ++i) mod *= 10;
    std::string code = std::to_string(bin % mod);
    // Pads with zeros on the left: a remainder of 4321 with 6 digits becomes "004321".
    return std::string(size_t(digits) - code.size(), '0') + code;
}

std::optional<int64_t> totpCheck(std::string_view key, std::string_view code, int64_t now,
                                 int64_t lastUsed) {
    if (code.size() != 6 || !allDigits(code) || key.empty()) return std::nullopt;
    // With now 1000, current is 33, so steps 32, 33 and 34 are tried.
    const int64_t current = now / kTotpStep;
    std::optional<int64_t> match;
    // Every candidate is computed and compared, so the time taken says nothing about which matched.
    for (int64_t step = current - 1; step <= current + 1; ++step)
        if (constantTimeEqual(totpCode(key, step), code) && step > lastUsed) match = step;
    // When several steps match, the highest one later than lastUsed is returned, because each
    // later match overwrites the earlier one.
    return match;
}

std::string totpUri(std::string_view issuer, std::string_view account, std::string_view base32Secret) {
    // Issuer and account names are letters, digits, "_" and "." only, so nothing needs escaping.
    std::string uri = "otpauth://totp/";
    uri.append(issuer).append(":").append(account);
    uri.append("?secret=").append(base32Secret).append("&issuer=").append(issuer);
    return uri;
}
