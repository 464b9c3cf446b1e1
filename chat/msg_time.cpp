// Times, sizes and file kinds as the message list writes them.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "chat/msg_store.h"

namespace {

// Seconds the Windows C library converts (1970 to the end of the year 3000): other times give
// the empty text on every platform, so that a time from the wire reads the same everywhere.
constexpr int64_t kLastConvertibleSecond = 32535215999;

// Rejects seconds outside 0 to kLastConvertibleSecond before calling the platform's reentrant
// conversion, so both branches fail for the same times.
bool localTime(int64_t seconds, std::tm& out) {
    if (seconds < 0 || seconds > kLastConvertibleSecond) return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
#ifdef _WIN32
    return localtime_s(&out, &t) == 0;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

// Whole seconds from std::time scaled to milliseconds, so the sub-second part is always 0.
int64_t nowMs() { return int64_t(std::time(nullptr)) * 1000; }

// Same calendar day by day of year and year; months and dates are not compared.
bool sameDay(const std::tm& a, const std::tm& b) { return a.tm_yday == b.tm_yday && a.tm_year == b.tm_year; }

// Everything after the last dot, with ASCII letters lower-cased: "Photo.Backup.PNG" gives "png",
// and a name without a dot or ending in one gives the empty text.
std::string lowerExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

}  // namespace

// Negative times give the empty text before any conversion. Yesterday is now minus 86400 seconds;
// when now cannot be converted, only the numeric date form is used.
std::string formatTime(int64_t ms, bool longForm, int64_t now) {
    std::tm t{};
    if (ms < 0 || !localTime(ms / 1000, t)) return {};
    char buf[64];
    if (!longForm) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", t.tm_hour, t.tm_min);
        return buf;
    }
    std::tm today{}, yesterday{};
    const bool haveToday = now >= 0 && localTime(now / 1000, today);
    const bool haveYesterday = now >= 0 && localTime(now / 1000 - 86400, yesterday);
    if (haveToday && sameDay(t, today))
        std::snprintf(buf, sizeof buf, "Today at %02d:%02d", t.tm_hour, t.tm_min);
    else if (haveYesterday && sameDay(t, yesterday))
        std::snprintf(buf, sizeof buf, "Yesterday at %02d:%02d", t.tm_hour, t.tm_min);
    else
        std::snprintf(buf, sizeof buf, "%d.%d.%d %02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                      t.tm_min);
    return buf;
}

std::string formatTime(int64_t ms, bool longForm) { return formatTime(ms, longForm, nowMs()); }

// Example: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB"; the thresholds are
// powers of 1024.
std::string formatSize(int64_t bytes) {
    char buf[48];
    if (bytes < 1024)
        std::snprintf(buf, sizeof buf, "%" PRId64 " B", bytes);
    else if (bytes < 1048576)
        std::snprintf(buf, sizeof buf, "%.1f KB", double(bytes) / 1024);
    else
        std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1048576);
    return buf;
}

bool isExecutableName(std::string_view name) {
    static const char* const kinds[] = {"exe", "bat", "cmd", "com", "scr", "pif", "msi", "msp", "ps1", "vbs", "vbe",
                                        "js",  "jse", "wsf", "hta", "jar", "lnk", "reg", "cpl", "dll", "sys"};
    // Exact match against the list, so a name without an extension never counts.
    const std::string ext = lowerExtension(name);
    for (const char* k : kinds)
        if (ext == k) return true;
    return false;
}

bool isImageName(std::string_view name) {
    const std::string ext = lowerExtension(name);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "bmp";
}
