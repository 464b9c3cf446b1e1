#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>

#include "net/seed_source.h"

// Each test seeds its own library context, so the order they run in does not matter.
namespace {

std::atomic<std::size_t> filledBytes{0};

bool countingFill(unsigned char* out, std::size_t len) {
    filledBytes += len;
    return systemEntropy(out, len);
}

bool failingFill(unsigned char*, std::size_t) { return false; }

struct LibCtx {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    ~LibCtx() { OSSL_LIB_CTX_free(ctx); }
};

}  // namespace

TEST(SeedSource, GeneratorsDrawTheirSeedFromTheFillFunction) {
    LibCtx lib;
    const std::size_t before = filledBytes;
    ASSERT_TRUE(installSeedSource(lib.ctx, countingFill));
    EXPECT_GE(filledBytes - before, 32u);  // at least 256 bits of seed went in
    unsigned char a[64], b[64];
    ASSERT_EQ(RAND_bytes_ex(lib.ctx, a, sizeof a, 0), 1);
    ASSERT_EQ(RAND_priv_bytes_ex(lib.ctx, b, sizeof b, 0), 1);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    // A reseed (as after the hour a seed lasts) draws from the fill function again.
    const std::size_t seeded = filledBytes;
    ASSERT_EQ(EVP_RAND_reseed(RAND_get0_primary(lib.ctx), 1, nullptr, 0, nullptr, 0), 1);
    EXPECT_GE(filledBytes - seeded, 32u);
    // Once the generators exist their seed cannot be swapped.
    EXPECT_FALSE(installSeedSource(lib.ctx, countingFill));
}

TEST(SeedSource, AFailingFillStopsTheGeneratorsInsteadOfRunningUnseeded) {
    LibCtx lib;
    EXPECT_FALSE(installSeedSource(lib.ctx, failingFill));
    unsigned char a[16];
    EXPECT_NE(RAND_bytes_ex(lib.ctx, a, sizeof a, 0), 1);
    EXPECT_NE(RAND_priv_bytes_ex(lib.ctx, a, sizeof a, 0), 1);
}
