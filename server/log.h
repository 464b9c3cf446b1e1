// Server log lines on stderr, with a UTC time stamp. Never pass secrets here.
#pragma once

#include <cstdarg>

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
