/*
 * Keeps the server's identity on disk: an EC P-256 private key and a self-signed certificate in a
 * data directory. They are created on first start and loaded and cross-checked afterwards. New
 * files go through writePrivateFile, which writes an owner-only temp file, syncs it and renames it
 * over the target. Identity holds the key, certificate and fingerprint, and its destructor frees
 * the OpenSSL objects.
 */
#include "server/transport/identity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/fingerprint.h"

namespace {

bool exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// Writes through `writer` into a new owner-only file and renames it into place.
template <class F>
bool writePrivateFile(const std::string& path, F writer, std::string& error) {
    // A stale temp file is removed first so that O_EXCL can create a fresh one with mode 0600.
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        error = "cannot open " + tmp;
        return false;
    }
    // `writer` must return 1 on success, as the PEM writers do. Flush, fsync and close are all
    // attempted, and any failure fails the write; fclose also closes fd.
    bool ok = writer(f) == 1;
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fd) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    // The rename replaces `path` only after the data is synced, so a reader sees either the old
    // file or the new one.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

X509* makeSelfSignedCert(EVP_PKEY* key) {
    X509* cert = X509_new();
    if (!cert) return nullptr;
    unsigned char serial[16];
    bool ok = RAND_bytes(serial, sizeof serial) == 1;
    serial[0] &= 0x7f;  // keep the serial positive
    BIGNUM* bn = ok ? BN_bin2bn(serial, sizeof serial, nullptr) : nullptr;
    ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
    // Value 2 selects X.509 version 3. Validity runs from one day before now to 7300 days after,
    // with leap days not counted.
    ok = ok && X509_set_version(cert, 2) == 1;
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600) != nullptr;
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(cert), 20L * 365 * 24 * 3600) != nullptr;
    X509_NAME* name = X509_get_subject_name(cert);
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("parlenza-app"),
                                          -1, -1, 0) == 1;
    // The issuer equals the subject and the same key signs with SHA-256, so the certificate is
    // self-signed. Any failed step frees it and returns null.
    ok = ok && X509_set_issuer_name(cert, name) == 1;
    ok = ok && X509_set_pubkey(cert, key) == 1;
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

Identity::~Identity() {
    EVP_PKEY_free(key);
    X509_free(cert);
}

bool ensureDataDir(const std::string& dir, std::string& error) {
    // An existing path is accepted if it is a directory and keeps its current permissions; only a
    // newly made one gets mode 0700.
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st{};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        error = dir + " exists and is not a folder";
        return false;
    }
    error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
}

bool loadOrCreateIdentity(const std::string& dir, Identity& id, std::string& error) {
    const std::string keyPath = dir + "/server.key", certPath = dir + "/server.crt";
    const bool haveKey = exists(keyPath), haveCert = exists(certPath);

    // With only one of the two files present, nothing is generated or overwritten, and the message
    // names the missing file.
    if (haveKey != haveCert) {
        error = (haveKey ? certPath : keyPath) + " is missing while " +
                (haveKey ? keyPath : certPath) +
                " exists; restore it, or remove both to create a new identity";
        return false;
    }
    if (!haveKey) {
        id.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        id.cert = id.key ? makeSelfSignedCert(id.key) : nullptr;
        if (!id.cert) {
            error = "cannot create the server key and certificate";
            return false;
        }
        if (!writePrivateFile(keyPath, [&](FILE* f) {
                return PEM_write_PrivateKey(f, id.key, nullptr, nullptr, 0, nullptr, nullptr);
            }, error))
            return false;
        // If the certificate cannot be written, the key file is removed too, so the next start
        // finds neither file and creates both.
        if (!writePrivateFile(certPath, [&](FILE* f) { return PEM_write_X509(f, id.cert); }, error)) {
            ::unlink(keyPath.c_str());
            return false;
        }
    } else {
        FILE* f = std::fopen(keyPath.c_str(), "r");
        if (f) {
            id.key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
            std::fclose(f);
        }
        f = std::fopen(certPath.c_str(), "r");
        if (f) {
            id.cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
            std::fclose(f);
        }
        // Both files are read before this check; when both fail, the message names the key file.
        if (!id.key || !id.cert) {
            error = "cannot read " + (id.key ? certPath : keyPath);
            return false;
        }
        // Confirms that the certificate's public key matches the loaded private key.
        if (X509_check_private_key(id.cert, id.key) != 1) {
            error = keyPath + " does not belong to " + certPath;
            return false;
        }
    }
    // On any failure, the objects already stored in `id` remain there and its destructor frees
    // them.
    id.fingerprint = certFingerprint(id.cert);
    if (id.fingerprint.empty()) {
        error = "cannot compute the certificate fingerprint";
        return false;
    }
    return true;
}
