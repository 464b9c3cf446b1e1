/*
 * Checks the HTTP/1.1 request head that asks to open a WebSocket and builds the response.
 * requestHeadLength finds where a buffered head ends, and answerUpgrade then validates the request
 * line and headers. A refusal comes from refuse, which extends refusalResponse, and acceptance
 * comes with a Sec-WebSocket-Accept value computed by wsAcceptFor. The functions keep no state
 * between calls.
 */
#include "server/transport/http_upgrade.h"

#include "server/log.h"

#include <openssl/evp.h>

namespace {

// ASCII-only case folding, independent of the C locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A comma-separated header value such as "keep-alive, Upgrade" holds `token`.
bool hasToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        if (sameText(trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

bool hasControlChars(std::string_view s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

// Extra headers are inserted just before the final blank line, so each one must end in CRLF.
UpgradeAnswer refuse(int status, std::string why, std::string_view extraHeaders = {}) {
    std::string response = refusalResponse(status);
    response.insert(response.size() - 2, extraHeaders);
    return {status, std::move(response), std::move(why)};
}

}  // namespace

// Example: for "GET / HTTP/1.1\r\n\r\nrest" the terminator starts at 14, so the result is 18 and
// "rest" is left over.
size_t requestHeadLength(std::string_view buf) {
    size_t end = buf.find("\r\n\r\n");
    return end == std::string_view::npos ? 0 : end + 4;
}

// Any status other than 404 gets the 400 line.
std::string refusalResponse(int status) {
    const char* line = status == 404 ? "404 Not Found" : "400 Bad Request";
    return std::string("HTTP/1.1 ") + line + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The SHA-1 of the key plus the fixed handshake suffix, in base64: 20 digest bytes become 28
// characters. The buffer fits the largest digest's encoding plus the NUL that EVP_EncodeBlock
// appends. A digest failure returns an empty string.
std::string wsAcceptFor(std::string_view key) {
    const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha1(), nullptr) != 1) return {};
    unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int n = EVP_EncodeBlock(b64, digest, int(len));
    return std::string(reinterpret_cast<char*>(b64), size_t(n));
}

UpgradeAnswer answerUpgrade(std::string_view head) {
    // Drops one CRLF of the blank line so that every header line, the last one included, ends in
    // CRLF.
    if (head.size() >= 4 && head.substr(head.size() - 4) == "\r\n\r\n") head.remove_suffix(2);
    size_t eol = head.find("\r\n");
    if (eol == std::string_view::npos) return refuse(400, "malformed request");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);

    // Request line: METHOD SP TARGET SP VERSION
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces are required. An empty method or target passes this test and then fails
    // the checks below.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos ||
        hasControlChars(line))
        return refuse(400, "malformed request line");
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (method != "GET") return refuse(400, "method " + logSafe(method));
    if (version != "HTTP/1.1") return refuse(400, "version " + logSafe(version));
    // Only the part before '?' is compared, so "/app?x=1" matches while "/app/" gets 404.
    if (target.substr(0, target.find('?')) != kWebRoutePath)
        return refuse(404, "no such path: " + logSafe(target));

    bool upgrade = false, connection = false;
    bool haveKey = false, haveVersion = false;
    std::string_view key, wsVersion;
    while (!head.empty()) {
        eol = head.find("\r\n");
        const std::string_view h = head.substr(0, eol);
        head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 2);
        const size_t colon = h.find(':');
        // Rejects an empty name, a line with no colon, control characters, and any space or tab in
        // the name.
        if (colon == 0 || colon == std::string_view::npos || hasControlChars(h) ||
            h.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
            return refuse(400, "malformed header");
        const std::string_view name = h.substr(0, colon);
        const std::string_view value = trim(h.substr(colon + 1));
        // Names match case-insensitively. Upgrade and Connection may repeat and count if any copy
        // holds the token, but the key and version headers must each appear once.
        if (sameText(name, "Upgrade")) {
            upgrade = upgrade || hasToken(value, "websocket");
        } else if (sameText(name, "Connection")) {
            connection = connection || hasToken(value, "upgrade");
        } else if (sameText(name, "Sec-WebSocket-Key")) {
            if (haveKey) return refuse(400, "repeated Sec-WebSocket-Key");
            haveKey = true;
            key = value;
        } else if (sameText(name, "Sec-WebSocket-Version")) {
            if (haveVersion) return refuse(400, "repeated Sec-WebSocket-Version");
            haveVersion = true;
            wsVersion = value;
        }
    }
    if (!upgrade) return refuse(400, "no WebSocket upgrade");
    if (!connection) return refuse(400, "Connection header lacks upgrade");
    // A key header that is present with an empty value is refused like a missing one.
    if (key.empty()) return refuse(400, "no Sec-WebSocket-Key");
    // A missing version compares as empty and is refused as well. The refusal tells the client the
    // one version accepted.
    if (wsVersion != "13")
        return refuse(400, "WebSocket version " + logSafe(wsVersion), "Sec-WebSocket-Version: 13\r\n");

    return {101,
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " + wsAcceptFor(key) + "\r\n\r\n",
            {}};
}
