// Certificate fingerprints in the form users compare: SHA-256 of the DER encoding as 32
// upper-case hex pairs joined by ":".
#pragma once

#include <string>
#include <string_view>

typedef struct x509_st X509;

// "AB:CD:..." for a 32-byte digest; empty for any other length.
std::string formatFingerprint(std::string_view digest);

// Fingerprint of a certificate; empty when there is none or the digest fails.
std::string certFingerprint(X509* cert);
