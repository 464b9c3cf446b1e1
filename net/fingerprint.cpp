#include "net/fingerprint.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

std::string formatFingerprint(std::string_view digest) {
    if (digest.size() != 32) return {};
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(95);
    for (size_t i = 0; i < digest.size(); ++i) {
        if (i) out.push_back(':');
        const auto b = static_cast<unsigned char>(digest[i]);
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::string certFingerprint(X509* cert) {
    if (!cert) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
    return formatFingerprint(std::string_view(reinterpret_cast<char*>(md), len));
}
