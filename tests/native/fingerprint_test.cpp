// Certificate fingerprints: text form and agreement with a digest of the DER encoding.
#include "net/fingerprint.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace {

// Deleters let unique_ptr free OpenSSL objects with their own free functions on every early
// return.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// A self-signed P-256 certificate for `name`; null on any failure.
X509Ptr makeCert(const char* name) {
    // Each call makes a fresh P-256 key, so two certificates with the same name still differ.
    PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) return nullptr;
    X509Ptr cert(X509_new());
    if (!cert) return nullptr;
    X509_NAME* subject = X509_get_subject_name(cert.get());
    // The && chain stops at the first failing step; version value 2 is X.509 v3, validity runs
    // from now for 3600 seconds, and using the subject as issuer makes it self-signed with
    // SHA-256.
    const bool ok =
        X509_set_version(cert.get(), 2) == 1 &&
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) != nullptr &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600) != nullptr &&
        X509_set_pubkey(cert.get(), key.get()) == 1 &&
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name), -1, -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), subject) == 1 &&
        X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) return nullptr;
    return cert;
}

// SHA-256 of the certificate's DER encoding, computed independently of the code under test.
std::string derSha256(X509* cert) {
    // With a null output pointer, i2d_X509 only returns the encoded length.
    const int len = i2d_X509(cert, nullptr);
    if (len <= 0) return {};
    std::string der(size_t(len), '\0');
    // The second i2d_X509 call writes at p and advances it, so it gets a copy of the buffer
    // pointer.
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    // A length that differs from the first call is treated as failure and gives an empty string.
    if (i2d_X509(cert, &p) != len) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    if (EVP_Digest(der.data(), der.size(), md, &mdLen, EVP_sha256(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(md), mdLen);
}

}  // namespace

TEST(Fingerprint, FormatsKnownDigest) {
    // SHA-256("abc").
    const unsigned char digest[32] = {
        0xBA, 0x78, 0x16, 0xBF, 0x8F, 0x01, 0xCF, 0xEA, 0x41, 0x41, 0x40, 0xDE, 0x5D, 0xAE, 0x22, 0x23,
        0xB0, 0x03, 0x61, 0xA3, 0x96, 0x17, 0x7A, 0x9C, 0xB4, 0x10, 0xFF, 0x61, 0xF2, 0x00, 0x15, 0xAD};
    const std::string text =
        formatFingerprint(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
    EXPECT_EQ(text,
              "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:"
              "B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD");
    // 32 bytes give 64 hex digits and 31 colons, 95 characters in all.
    EXPECT_EQ(text.size(), 95u);
}

TEST(Fingerprint, WrongLengthOrNoCertificateIsEmpty) {
    // Only 32-byte input is formatted; other lengths, including 20 and 64, give an empty string.
    for (size_t n : {0u, 1u, 20u, 31u, 33u, 64u})
        EXPECT_EQ(formatFingerprint(std::string(n, '\x11')), "") << n;
    EXPECT_EQ(certFingerprint(nullptr), "");
}

TEST(Fingerprint, CertificateMatchesDigestOfItsDer) {
    X509Ptr a = makeCert("parlenza.test");
    X509Ptr b = makeCert("parlenza.test");
    ASSERT_TRUE(a && b);
    const std::string digestA = derSha256(a.get());
    ASSERT_EQ(digestA.size(), 32u);
    const std::string fpA = certFingerprint(a.get());
    EXPECT_EQ(fpA, formatFingerprint(digestA));
    EXPECT_EQ(fpA.size(), 95u);
    // A different key gives a different certificate and so a different fingerprint.
    EXPECT_EQ(certFingerprint(b.get()), formatFingerprint(derSha256(b.get())));
    // b has its own key, so its DER and thus its fingerprint differ from a's.
    EXPECT_NE(certFingerprint(b.get()), fpA);
}
