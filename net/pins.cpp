/*
 * Works on the pin file's text in memory. Lookups return a fingerprint or a flag, edits return a
 * new file text, and lines are matched by the "host:port " key from keyOf.
 */
#include "net/pins.h"

#include "base/text.h"

namespace {

// The trailing space keeps "host:44" from matching a line for "host:443".
std::string keyOf(std::string_view host, int port) {
    std::string key(host);
    key += ':';
    key += std::to_string(port);
    key += ' ';
    return key;
}

// Calls f(line) for each line without its LF; stops when f returns false.
template <class F>
void eachLine(std::string_view file, F f) {
    while (!file.empty()) {
        size_t lf = file.find('\n');
        std::string_view line = file.substr(0, lf);
        if (!f(line)) return;
        // A last line without LF still reaches f, and a trailing LF adds no empty line.
        if (lf == std::string_view::npos) return;
        file.remove_prefix(lf + 1);
    }
}

}  // namespace

std::string pinLookup(std::string_view file, std::string_view host, int port) {
    const std::string key = keyOf(host, port);
    std::string found;
    eachLine(file, [&](std::string_view line) {
        if (line.substr(0, key.size()) != key) return true;
        found = std::string(trimSpace(line.substr(key.size())));
        return false;
    });
    return found;
}

bool pinKnown(std::string_view file, std::string_view fingerprint) {
    if (fingerprint.empty()) return false;
    // The fingerprint must come right after a space, as it does after a key.
    std::string needle(1, ' ');
    needle.append(fingerprint);
    return file.find(needle) != std::string_view::npos;
}

std::string pinRemove(std::string_view file, std::string_view host, int port) {
    const std::string key = keyOf(host, port);
    std::string out;
    eachLine(file, [&](std::string_view line) {
        // Blank lines and all lines with the key are dropped, and every kept line ends with LF.
        if (!trimSpace(line).empty() && line.substr(0, key.size()) != key) {
            out.append(line);
            out.push_back('\n');
        }
        return true;
    });
    return out;
}

std::string pinSave(std::string_view file, std::string_view host, int port, std::string_view fingerprint) {
    // The new pin always goes last.
    std::string out = pinRemove(file, host, port);
    const std::string key = keyOf(host, port);
    out += key;
    out.append(fingerprint);
    out.push_back('\n');
    return out;
}
