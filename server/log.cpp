/*
 * Writes each message to stderr as one line: a UTC timestamp in ISO 8601 form, then the
 * printf-style text cut to 1023 bytes. logSafe shortens text to 64 bytes and replaces
 * non-printable bytes.
 */
#include "server/log.h"

#include <cstdio>
#include <ctime>

void logLine(const char* fmt, ...) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "%s %s\n", stamp, msg);
}

std::string logSafe(std::string_view s) {
    std::string out;
    // Bytes outside the printable ASCII range 0x20–0x7e become '?'. Example: "a\nb" becomes "a?b".
    for (unsigned char c : s.substr(0, 64)) out.push_back(c >= 0x20 && c < 0x7f ? char(c) : '?');
    // Marks text that was cut at 64 bytes.
    if (s.size() > 64) out += "...";
    return out;
}
