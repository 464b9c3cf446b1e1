#include "net/seed_source.h"

#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <new>

// A minimal provider with one random algorithm that plays the part of OpenSSL's seed source: it
// hands out bytes straight from the fill function, which must be a full-entropy generator.
namespace {

constexpr const char* kProvider = "system-seed";
constexpr const char* kAlgorithm = "SYSTEM-SEED";
constexpr const char* kProperties = "provider=system-seed";

std::atomic<EntropyFill> seedFill{nullptr};

struct SeedCtx {
    std::atomic<int> state{EVP_RAND_STATE_UNINITIALISED};
};

bool fillFrom(SeedCtx* c, unsigned char* out, std::size_t len) {
    const EntropyFill fill = seedFill.load();
    if (c->state.load() != EVP_RAND_STATE_READY || !fill) return false;
    if (fill(out, len)) return true;
    c->state = EVP_RAND_STATE_ERROR;
    return false;
}

void* seedNew(void*, void* parent, const OSSL_DISPATCH*) {
    if (parent) return nullptr;  // a seed source is the root of the chain
    return new (std::nothrow) SeedCtx;
}

void seedFree(void* c) { delete static_cast<SeedCtx*>(c); }

int seedInstantiate(void* c, unsigned, int, const unsigned char*, std::size_t, const OSSL_PARAM*) {
    static_cast<SeedCtx*>(c)->state = EVP_RAND_STATE_READY;
    return 1;
}

int seedUninstantiate(void* c) {
    static_cast<SeedCtx*>(c)->state = EVP_RAND_STATE_UNINITIALISED;
    return 1;
}

int seedGenerate(void* c, unsigned char* out, std::size_t len, unsigned, int, const unsigned char*, std::size_t) {
    return fillFrom(static_cast<SeedCtx*>(c), out, len) ? 1 : 0;
}

int seedReseed(void*, int, const unsigned char*, std::size_t, const unsigned char*, std::size_t) { return 1; }

int seedLocking(void*) { return 1; }
void seedUnlock(void*) {}

const OSSL_PARAM* seedGettable(void*, void*) {
    static const OSSL_PARAM params[] = {
        OSSL_PARAM_int(OSSL_RAND_PARAM_STATE, nullptr),
        OSSL_PARAM_uint(OSSL_RAND_PARAM_STRENGTH, nullptr),
        OSSL_PARAM_size_t(OSSL_RAND_PARAM_MAX_REQUEST, nullptr),
        OSSL_PARAM_END,
    };
    return params;
}

int seedGetParams(void* c, OSSL_PARAM params[]) {
    OSSL_PARAM* p = OSSL_PARAM_locate(params, OSSL_RAND_PARAM_STATE);
    if (p && !OSSL_PARAM_set_int(p, static_cast<SeedCtx*>(c)->state.load())) return 0;
    p = OSSL_PARAM_locate(params, OSSL_RAND_PARAM_STRENGTH);
    if (p && !OSSL_PARAM_set_uint(p, 1024)) return 0;  // full entropy: no generator above asks more
    p = OSSL_PARAM_locate(params, OSSL_RAND_PARAM_MAX_REQUEST);
    if (p && !OSSL_PARAM_set_size_t(p, 128)) return 0;
    return 1;
}

// entropy is in bits; a full-entropy source gives one bit per bit. The caller's additional data
// (it names the asking generator) is folded in so two callers never share a seed.
std::size_t seedGetSeed(void* c, unsigned char** out, int entropy, std::size_t minLen, std::size_t maxLen, int,
                        const unsigned char* adin, std::size_t adinLen) {
    const std::size_t len = std::max(minLen, entropy > 0 ? std::size_t(entropy + 7) / 8 : 0);
    if (len == 0 || len > maxLen) return 0;
    auto* bytes = static_cast<unsigned char*>(OPENSSL_secure_malloc(len));
    if (!bytes) return 0;
    if (!fillFrom(static_cast<SeedCtx*>(c), bytes, len)) {
        OPENSSL_secure_clear_free(bytes, len);
        return 0;
    }
    for (std::size_t i = 0; i < adinLen; ++i) bytes[i % len] ^= adin[i];
    *out = bytes;
    return len;
}

void seedClearSeed(void*, unsigned char* bytes, std::size_t len) { OPENSSL_secure_clear_free(bytes, len); }

template <typename F>
OSSL_DISPATCH call(int id, F* f) {
    return {id, reinterpret_cast<void (*)()>(f)};
}

const OSSL_DISPATCH seedCalls[] = {
    call(OSSL_FUNC_RAND_NEWCTX, seedNew),
    call(OSSL_FUNC_RAND_FREECTX, seedFree),
    call(OSSL_FUNC_RAND_INSTANTIATE, seedInstantiate),
    call(OSSL_FUNC_RAND_UNINSTANTIATE, seedUninstantiate),
    call(OSSL_FUNC_RAND_GENERATE, seedGenerate),
    call(OSSL_FUNC_RAND_RESEED, seedReseed),
    call(OSSL_FUNC_RAND_ENABLE_LOCKING, seedLocking),
    call(OSSL_FUNC_RAND_LOCK, seedLocking),
    call(OSSL_FUNC_RAND_UNLOCK, seedUnlock),
    call(OSSL_FUNC_RAND_GETTABLE_CTX_PARAMS, seedGettable),
    call(OSSL_FUNC_RAND_GET_CTX_PARAMS, seedGetParams),
    call(OSSL_FUNC_RAND_GET_SEED, seedGetSeed),
    call(OSSL_FUNC_RAND_CLEAR_SEED, seedClearSeed),
    {0, nullptr},
};

const OSSL_ALGORITHM* queryOperation(void*, int operation, int* noCache) {
    static const OSSL_ALGORITHM rands[] = {
        {kAlgorithm, kProperties, seedCalls, "seed from the operating system's generator"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    *noCache = 0;
    return operation == OSSL_OP_RAND ? rands : nullptr;
}

const OSSL_DISPATCH providerCalls[] = {
    call(OSSL_FUNC_PROVIDER_QUERY_OPERATION, queryOperation),
    {0, nullptr},
};

int providerInit(const OSSL_CORE_HANDLE* handle, const OSSL_DISPATCH*, const OSSL_DISPATCH** out, void** ctx) {
    *out = providerCalls;
    *ctx = const_cast<OSSL_CORE_HANDLE*>(handle);
    return 1;
}

}  // namespace

bool installSeedSource(ossl_lib_ctx_st* ctx, EntropyFill fill) {
    seedFill = fill;
    // Errors stay out of the caller's queue: a stale one would confuse its next TLS call.
    ERR_set_mark();
    OSSL_PROVIDER_add_builtin(ctx, kProvider, providerInit);  // fails harmlessly on a second call
    // Loading keeps the fallback: the default provider still comes up for everything else.
    OSSL_PROVIDER* provider = OSSL_PROVIDER_try_load(ctx, kProvider, 1);
    // The generators are made and seeded now; they keep the algorithm (and with it the provider)
    // alive, so the load's own reference can go at once.
    const bool seeded = provider && RAND_set_seed_source_type(ctx, kAlgorithm, kProperties) == 1 &&
                        RAND_get0_primary(ctx) != nullptr;
    if (provider) OSSL_PROVIDER_unload(provider);
    ERR_pop_to_mark();
    return seeded;
}
