// Account names to user ids for resolving "@name" in message text: the signed-in user first,
// then the user directory in id order; the first holder of a name (compared lower-cased) wins.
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
    // Stably sorted by hash, so that the directory order survives among equal hashes.
    std::vector<Entry> entries;
    bool built = false;

    // Reads the user directory once; names are not copied, so this is cheap for large ones.
    void build();
    std::optional<int64_t> find(std::u16string_view name);
};

// Lower-cased unit by unit, the way mention names are compared.
std::u16string lowerName(std::u16string_view name);
