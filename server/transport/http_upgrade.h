// The HTTP/1.1 request that opens the web route: a WebSocket upgrade of GET /app.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kMaxRequestHead = 8192;  // request line and headers, blank line included
constexpr std::string_view kWebRoutePath = "/app";

struct UpgradeAnswer {
    int status = 0;        // 101 to switch, else 400 or 404 and the connection closes
    std::string response;  // the complete response head to send
    std::string why;       // for the log when refused
};

// Length of the request head at the start of `buf` through its blank line; 0 while incomplete.
size_t requestHeadLength(std::string_view buf);

// Answers one request head (through the blank line). A query string after /app is ignored.
UpgradeAnswer answerUpgrade(std::string_view head);

// The Sec-WebSocket-Accept value for a Sec-WebSocket-Key.
std::string wsAcceptFor(std::string_view key);

// The response that refuses a request: `status` 400 or 404, no body, connection closing.
std::string refusalResponse(int status);
