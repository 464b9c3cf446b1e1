// known_server.txt: one line per server, "host:port FINGERPRINT".
#pragma once

#include <string>
#include <string_view>

// The fingerprint pinned for host and port; empty when none. The key matches only at the
// start of a line.
std::string pinLookup(std::string_view file, std::string_view host, int port);

// True when some line pins this fingerprint (the same certificate at another address).
bool pinKnown(std::string_view file, std::string_view fingerprint);

// The file with the line for host and port replaced (or added); other lines are kept.
std::string pinSave(std::string_view file, std::string_view host, int port, std::string_view fingerprint);

// The file without the line for host and port; other lines are kept.
std::string pinRemove(std::string_view file, std::string_view host, int port);
