// Account names to user ids for resolving "@name" in message text: the signed-in user first,
// then the user directory in id order; the first holder of a name (compared lower-cased) wins.
// One index is kept for the whole directory and rebuilt only when the directory changed, so a
// message costs look-ups, not a pass over every user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MentionIndex {
    struct Entry {
        uint64_t hash;  // of the lower-cased name
        int64_t uid;
        bool me;        // the signed-in account (its name is in Me, not in the directory)
    };
    // The shared index (stably sorted by hash, so that the directory order survives among equal
    // hashes), fetched on the first look-up of a parse.
    const std::vector<Entry>* entries = nullptr;

    std::optional<int64_t> find(std::u16string_view name);
};

// Lower-cased unit by unit, the way mention names are compared.
std::u16string lowerName(std::u16string_view name);
