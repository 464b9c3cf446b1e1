// Profile badges: the bits of a user's badge set and how each is shown.
#pragma once

#include <cstdint>

enum BadgeBit : int64_t { BadgeFounder = 1, BadgeEarlyTester = 2 };

struct BadgeInfo {
    int64_t bit;
    const char* name;
    int icon;
    uint32_t colour;  // 0xRRGGBB
};

inline constexpr BadgeInfo kBadgeTable[] = {
    {BadgeFounder, "Founder of Parlenza", 21, 0xF6C544},
    {BadgeEarlyTester, "Early Tester", 29, 0x1FB6D6},
};

// The badges a profile shows: the own earned and not hidden ones, another user's badge field.
int64_t shownBadges(int64_t userId);
