// Automatic idle: after ten minutes without input an "online" user shows as idle, and comes
// back online at the first check after new input. The saved status is never touched.
#pragma once

#include <cstdint>

constexpr uint32_t kIdleAfterMs = 600000;
constexpr uint32_t kBackWithinMs = 29999;

// The status was switched to idle by this check, not by the user.
extern bool autoIdled;

// The 30-second check with the time since the last keyboard or mouse input. Only while
// signed in, with the "idle" setting on and Game Mode off. True when the status changed.
bool autoIdleCheck(uint32_t sinceInputMs);
