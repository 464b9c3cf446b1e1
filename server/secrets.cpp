/*
 * Thin wrappers over OpenSSL for random bytes, uniform random integers, SHA-256, hex encoding and
 * decoding, constant-time comparison and wiping secrets. Every random value comes from
 * randomBytes, which aborts rather than return weak output.
 */
#include "server/secrets.h"

#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    // Without secure randomness no secret the server hands out can be trusted.
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1) std::abort();
    return out;
}

uint32_t randomBelow(uint32_t bound) {
    // Rejection sampling keeps the result uniform.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        std::string b = randomBytes(4);
        // The four bytes are read big-endian; any fixed order would do for a uniform value.
        uint32_t v = uint32_t(uint8_t(b[0])) << 24 | uint32_t(uint8_t(b[1])) << 16 |
                     uint32_t(uint8_t(b[2])) << 8 | uint32_t(uint8_t(b[3]));
        if (v < limit) return v % bound;
    }
}

std::string sha256(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example, "a5" gives 10 << 4 | 5 = 0xA5.
        out += char(hi << 4 | lo);
    }
    return out;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // Only the lengths can show in timing; equal-length inputs are compared in full.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    // The bytes are cleansed before clear, because clear alone leaves them in the buffer.
    s.clear();
}
