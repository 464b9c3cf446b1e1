// Where the client connects: the server address argument, the remembered route and the
// order in which routes are tried.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int kRouteNone = 0;
constexpr int kRouteWeb = -1;
constexpr int kDefaultPort = 47555;

// "host", "host:port" or "[v6]:port". Text with no or several colons is the host alone and
// leaves `port` unchanged; a port outside 1..65535 becomes 47555. "[" without "]" makes the
// rest the host.
void parseServerAddress(std::string_view text, std::string& host, int& port);

// route.txt content: "ws" is the web route, a port 1..65535 is that port, anything else
// (including a damaged file) is no route yet.
int parseRoute(std::string_view text);
std::string routeText(int route);  // "ws" or the port

// Remembered route (or the web route when none), then the port, `fallbackPort` and the web
// route, each once.
std::vector<int> routeCandidates(int remembered, int port, int fallbackPort = 443);

// "web" or the port, as shown in failure details.
std::string routeLabel(int route);
