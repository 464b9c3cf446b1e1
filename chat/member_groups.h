// The member list's groups: one per hoisted role of the server in role-list order (highest
// position first), then "Online", then "Offline". Empty groups are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MemberGroup {
    int64_t roleId = 0;  // the hoisted role; 0 for "Online" and "Offline"
    std::string name;    // the role's name, "Online" or "Offline" (the header upper-cases it)
    bool offline = false;
    std::vector<int64_t> members;  // user ids
};

// Offline or invisible members go to "Offline"; the others to the group of their highest-placed
// hoisted role, else "Online". Within a group by display name, ASCII letters compared without
// case (other bytes as they are), equal names by user id.
std::vector<MemberGroup> memberGroups(int64_t guildId);
