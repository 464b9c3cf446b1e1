#include "chat/spoiler_keys.h"

std::set<SpoilerKey> revealedSpoilers;

bool spoilerRevealed(const SpoilerKey& key) { return revealedSpoilers.count(key) != 0; }

void revealSpoiler(const SpoilerKey& key) { revealedSpoilers.insert(key); }
