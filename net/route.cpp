/*
 * Turns the server address argument into a host and port, reads and writes the remembered route
 * text, and builds the order in which routes are tried. Routes are ports 1..65535 plus kRouteWeb
 * (-1) for the web route, with kRouteNone (0) meaning nothing is remembered.
 */
#include "net/route.h"

#include <algorithm>

#include "base/text.h"
#include "net/pkt.h"

namespace {

// Any value outside 1..65535 becomes kDefaultPort, so "0" and "70000" both give 47555.
int portOrDefault(std::string_view text) {
    const int64_t p = toInt(text);
    return p >= 1 && p <= 65535 ? int(p) : kDefaultPort;
}

}  // namespace

void parseServerAddress(std::string_view text, std::string& host, int& port) {
    // Bracketed form: "[::1]:80" gives host "::1" and port 80, while "[::1]" with nothing after
    // the bracket leaves port unchanged.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) {
            host = std::string(text.substr(1));
            return;
        }
        host = std::string(text.substr(1, close - 1));
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() == ':') port = portOrDefault(rest.substr(1));
        return;
    }
    const size_t colon = text.find(':');
    // Exactly one colon is required, so a bare IPv6 address such as "::1" is kept whole as the
    // host.
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        host = std::string(text.substr(0, colon));
        port = portOrDefault(text.substr(colon + 1));
        return;
    }
    host = std::string(text);
}

int parseRoute(std::string_view text) {
    text = trimSpace(text);
    if (text == "ws") return kRouteWeb;
    // Digits only, so signed text such as "-1" or "+80" is rejected before toInt sees it.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kRouteNone;
    const int64_t p = toInt(text);
    // "0" and "99999" pass the digit check but still become kRouteNone.
    return p >= 1 && p <= 65535 ? int(p) : kRouteNone;
}

std::string routeText(int route) { return route == kRouteWeb ? "ws" : std::to_string(route); }

std::vector<int> routeCandidates(int remembered, int port, int fallbackPort) {
    // The first entry is always present. With no remembered route, port 47555 and fallback 443,
    // the list is {-1, 47555, 443}, and the web route is not added again.
    std::vector<int> list{remembered != kRouteNone ? remembered : kRouteWeb};
    for (int c : {port, fallbackPort, kRouteWeb})
        if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    return list;
}

std::string routeLabel(int route) { return route == kRouteWeb ? "web" : std::to_string(route); }
