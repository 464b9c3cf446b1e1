/*
 * Supports the account-flow tests: it reads the mail files the server writes, finds the six-digit
 * code in a mail, produces authenticator codes either through the oathtool command or by computing
 * them here, and builds the request packets. MailBox keeps the paths it has already returned in
 * `seen`, so repeated calls to next walk forward through the folder.
 */
#include "tests/support/account_steps.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

std::string MailBox::next(const std::string& to) {
    std::error_code ec;
    std::set<std::string> names;
    // A missing or unreadable folder sets `ec` and leaves the set empty. The set keeps paths
    // sorted by name.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().string());
    // File names start with the time; within one second the unseen ones are all candidates.
    for (const std::string& path : names) {
        if (seen.count(path)) continue;
        const std::string text = readFile(path);
        // The To line must follow an earlier header line, because the match needs the CRLF in
        // front of it.
        if (lower(text).find("\r\nto: " + lower(to) + "\r\n") == std::string::npos) continue;
        seen.insert(path);
        return text;
    }
    return {};
}

int MailBox::unread() {
    std::error_code ec;
    int n = 0;
    // Every entry not yet returned counts, whoever it is addressed to.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) n += seen.count(e.path().string()) ? 0 : 1;
    return n;
}

std::string codeIn(const std::string& mail) {
    const size_t body = mail.find("\r\n\r\n");
    if (body == std::string::npos) return {};
    std::smatch m;
    // Only the part after the blank line is searched, so digits in the headers are ignored.
    const std::string text = mail.substr(body);
    // The word boundaries reject longer digit runs, so a seven-digit number does not match.
    return std::regex_search(text, m, std::regex("\\b([0-9]{6})\\b")) ? m[1].str() : std::string();
}

std::string oathtoolCode(const std::string& base32Secret, int64_t unixTime) {
    // Only letters and digits pass, so the secret cannot change the shell command.
    for (char c : base32Secret)
        if (!std::isalnum((unsigned char)c)) return {};
    const std::string cmd = "oathtool --totp -b --now @" + std::to_string(unixTime) + " " + base32Secret;
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return {};
    char buf[64] = {};
    const bool got = std::fgets(buf, sizeof buf, f) != nullptr;
    // A non-zero exit status discards any output that was read.
    const int rc = ::pclose(f);
    std::string code = got ? buf : "";
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    return rc == 0 ? code : std::string();
}

std::string computeTotp(const std::string& base32Secret, int64_t unixTime) {
    std::string key;
    uint32_t bits = 0;
    int have = 0;
    for (char c : base32Secret) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
        const char* at = std::strchr(alphabet, std::toupper((unsigned char)c));
        // Decoding stops at padding or a NUL. Any other character outside the alphabet returns an
        // empty result.
        if (c == '=' || !c) break;
        if (!at) return {};
        bits = (bits << 5) | uint32_t(at - alphabet);
        // Every five bits are added, and a byte is emitted once eight or more are held. Eight
        // characters give 40 bits, which is five bytes.
        if ((have += 5) >= 8) {
            key.push_back(char((bits >> (have - 8)) & 0xff));
            have -= 8;
        }
    }
    if (key.empty()) return {};
    unsigned char counter[8];
    uint64_t step = uint64_t(unixTime / 30);
    // The counter is big-endian. A unixTime of 59 gives step 1, which is stored in counter[7].
    for (int i = 7; i >= 0; --i, step >>= 8) counter[i] = (unsigned char)(step & 0xff);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha1(), key.data(), int(key.size()), counter, sizeof counter, mac, &len)) return {};
    // The low four bits of the last byte pick where four bytes are read. The top bit is dropped,
    // and the result is taken modulo 1000000 and padded to six digits.
    const int off = mac[len - 1] & 0x0f;
    const uint32_t v = ((mac[off] & 0x7fu) << 24) | (mac[off + 1] << 16) | (mac[off + 2] << 8) | mac[off + 3];
    char out[8];
    std::snprintf(out, sizeof out, "%06u", unsigned(v % 1000000));
    return out;
}

void waitForFreshTotpStep() {
    while (std::time(nullptr) % 30 >= 25) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

Pkt nextPkt(TlsClient& c, int timeoutMs) {
    auto p = c.recv(timeoutMs);
    return p ? *p : Pkt("(nothing)");
}

Pkt pkt(const char* type, std::initializer_list<std::pair<const char*, std::string>> fields) {
    Pkt p(type);
    for (const auto& [k, v] : fields) p.set(k, v);
    return p;
}

Pkt loginPkt(const std::string& id, const std::string& password) {
    // The captcha fields carry fixed values.
    return pkt("login", {{"id", id}, {"password", password}, {"cap_id", "x"}, {"cap", "any"}});
}

Pkt registerPkt(const std::string& username, const std::string& email, const std::string& password) {
    return pkt("register", {{"email", email}, {"username", username}, {"phone", ""}, {"password", password},
                            {"tos", "1"}, {"age", "1"}, {"cap_id", "x"}, {"cap", "any"}});
}
