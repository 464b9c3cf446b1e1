#include "chat/nav_text.h"

#include <ctime>

#include "base/text.h"

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The byte length of the sequence its lead byte announces, and its UTF-16 length; 1 and 1 for
// anything that starts no sequence.
void sequenceAt(std::string_view s, size_t i, size_t& bytes, int& units) {
    const unsigned char b = s[i];
    bytes = 1, units = 1;
    if (b >= 0xC2 && b <= 0xDF) bytes = 2;
    else if (b >= 0xE0 && b <= 0xEF) bytes = 3;
    else if (b >= 0xF0 && b <= 0xF4) bytes = 4, units = 2;
    if (i + bytes > s.size()) {
        bytes = 1, units = 1;
        return;
    }
    for (size_t k = 1; k < bytes; ++k)
        if (!isContinuation(s[i + k])) {
            bytes = 1, units = 1;
            return;
        }
}

}  // namespace


std::string topicTooltip(std::string_view topic) {
    constexpr int kLimit = 200;
    size_t i = 0;
    int units = 0;
    while (i < topic.size()) {
        size_t bytes;
        int u;
        sequenceAt(topic, i, bytes, u);
        if (units + u > kLimit) return std::string(topic.substr(0, i)) + "...";
        units += u;
        i += bytes;
    }
    return std::string(topic);
}

std::string topicFirstLine(std::string_view topic) {
    const size_t lineBreak = topic.find_first_of("\r\n");
    if (lineBreak == std::string_view::npos) return std::string(topic);
    return std::string(topic.substr(0, lineBreak)) + " ...";
}

int avatarColourIndex(int64_t id) { return int(((id % 6) + 6) % 6); }

const BadgeInfo* serverBadge(int64_t badge) {
    for (const BadgeInfo& b : kBadgeTable)
        if (b.bit == badge) return &b;
    return nullptr;
}

std::string createdDateText(int64_t unixSeconds) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return {};
#else
    if (!localtime_r(&t, &tm)) return {};
#endif
    if (tm.tm_mon < 0 || tm.tm_mon > 11) return {};
    return std::to_string(tm.tm_mday) + " " + kMonths[tm.tm_mon] + " " + std::to_string(tm.tm_year + 1900LL);
}
