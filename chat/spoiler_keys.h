// Spoilers the user clicked open, kept until the program exits. A key names the message, whether
// the spoiler covers its text or one of its attachments, and the spoiler's index there.
#pragma once

#include <compare>
#include <cstdint>
#include <set>

struct SpoilerKey {
    int64_t messageId = 0;
    bool attachment = false;
    int32_t index = 0;

    auto operator<=>(const SpoilerKey&) const = default;
};

extern std::set<SpoilerKey> revealedSpoilers;

bool spoilerRevealed(const SpoilerKey& key);
void revealSpoiler(const SpoilerKey& key);
