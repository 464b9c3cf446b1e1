#pragma once
// Where OpenSSL's random generators draw their seed from. OpenSSL's own Windows seeding goes
// through a CryptoAPI provider that loads extra libraries and leaves them loaded for the life
// of the process (under Wine: GnuTLS and its PKCS#11 modules, about half a megabyte resident).
// The operating system's generator behind it is called directly instead.

#include <cstddef>

struct ossl_lib_ctx_st;

// Fills out with len bytes from a cryptographically secure generator; false on failure.
using EntropyFill = bool (*)(unsigned char* out, std::size_t len);

// The operating system's generator (RtlGenRandom on Windows, getentropy elsewhere).
bool systemEntropy(unsigned char* out, std::size_t len);

// Makes fill the seed of every generator of ctx (nullptr: the default context) and seeds them;
// true once they are seeded from it. Must run before that context first generates random bytes;
// later calls fail and change nothing. When fill fails the generators refuse to produce output
// rather than run unseeded.
bool installSeedSource(ossl_lib_ctx_st* ctx, EntropyFill fill);
