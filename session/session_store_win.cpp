// The token encrypted with the data-protection API for the current user.
#include <windows.h>
#include <dpapi.h>

#include "base/data_dir.h"
#include "base/files.h"
#include "session/session_store.h"

namespace {

std::filesystem::path tokenFile() { return dataDir() / L"session.dat"; }
std::filesystem::path serverFile() { return dataDir() / L"session_server.txt"; }

}  // namespace

std::string loadSessionToken(const std::string& host, int port) {
    std::string blob, record;
    // A missing or empty token file means no session; a missing server file leaves record empty,
    // which counts as a match.
    if (!readFile(tokenFile(), blob) || blob.empty()) return {};
    readFile(serverFile(), record);
    if (!sessionServerMatches(record, host, port)) return {};
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(blob.data())}, out{};
    // UI is forbidden so decryption never prompts; when it fails, the load returns empty.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::string token(reinterpret_cast<char*>(out.pbData), out.cbData);
    // The decrypted buffer is wiped before it is freed, so the plain token remains only in the
    // returned string.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return token;
}

void saveSessionToken(const std::string& token, const std::string& host, int port) {
    if (token.empty()) {
        DeleteFileW(tokenFile().c_str());
        DeleteFileW(serverFile().c_str());
        return;
    }
    DATA_BLOB in{DWORD(token.size()), reinterpret_cast<BYTE*>(const_cast<char*>(token.data()))}, out{};
    // If encryption fails, neither file is written and any earlier session files stay as they
    // were.
    if (!CryptProtectData(&in, L"Parlenza", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return;
    // The record of host:port is what loadSessionToken later compares, so the token is offered
    // only to this server.
    writeFileAtomic(serverFile(), sessionServerLine(host, port));
    writeFileAtomic(tokenFile(), std::string_view(reinterpret_cast<char*>(out.pbData), out.cbData));
    LocalFree(out.pbData);
}
