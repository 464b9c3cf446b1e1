// Server log lines on stderr, with a UTC time stamp. Never pass secrets here.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Text from a peer made safe for one log line: printable ASCII only (anything else becomes
// "?", so a line break can never forge a line), at most 64 characters, then "...".
std::string logSafe(std::string_view s);
