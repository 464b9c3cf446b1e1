/*
 * Hashes and checks passwords with Argon2id through the reference library, producing and reading
 * its encoded string form, with a fresh 16-byte random salt for each hash.
 */
#include "server/accounts/password_hash.h"

#include <argon2.h>

#include "server/secrets.h"

namespace {

constexpr uint32_t kTimeCost = 2;
constexpr uint32_t kMemoryKiB = 19 * 1024;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltLen = 16;
constexpr size_t kHashLen = 32;

}  // namespace

std::string hashPassword(std::string_view password) {
    const std::string salt = randomBytes(kSaltLen);
    // The buffer is sized for the longest encoded string these parameters can produce; the library
    // ends the text with a NUL, and the resize below trims at it.
    std::string encoded(argon2_encodedlen(kTimeCost, kMemoryKiB, kLanes, kSaltLen, kHashLen, Argon2_id), '\0');
    if (argon2id_hash_encoded(kTimeCost, kMemoryKiB, kLanes, password.data(), password.size(),
                              salt.data(), salt.size(), kHashLen, encoded.data(), encoded.size()) != ARGON2_OK)
        return {};
    encoded.resize(encoded.find('\0'));
    return encoded;
}

bool verifyPassword(std::string_view password, const std::string& encoded) {
    // Anything not starting with the Argon2id prefix is refused before the library is called.
    if (encoded.rfind("$argon2id$", 0) != 0) return false;
    return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}
