// The server's TLS identity: a private key and a self-signed certificate in the data folder,
// created on first start and reused afterwards.
#pragma once

#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

struct Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string fingerprint;
    ~Identity();
};

// Loads DIR/server.key and DIR/server.crt, creating both when neither exists. Refuses (with
// `error` set) when only one exists or they do not belong together, so a key is never replaced.
bool loadOrCreateIdentity(const std::string& dir, Identity& id, std::string& error);

// A new self-signed certificate for the key (CN "parlenza-app"); null on failure.
X509* makeSelfSignedCert(EVP_PKEY* key);

// Creates DIR (owner-only) when missing.
bool ensureDataDir(const std::string& dir, std::string& error);
