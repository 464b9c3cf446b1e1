// The start-up trace: when switched on (PZ_TRACE_STARTUP=1), each start-up step is noted with
// the milliseconds since the process was created, for finding where the start-up time goes.
// Off, every call is a cheap no-op. Steps may be noted from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Switches the trace on; `clockMs` gives the milliseconds since process creation.
void traceEnable(uint64_t (*clockMs)());
bool traceEnabled();
// Notes "<ms> <name>" when on.
void traceStep(std::string_view name);
// The lines noted so far, each ending in "\n"; empty when off.
std::string traceText();
