/*
 * Sorts a server's members into the member list's groups, using the client state's member table.
 * Each member goes to a bucket chosen by presence first and by highest hoisted role second. The
 * role buckets are emitted in the order serverRoles gives, followed by Online and then Offline.
 * The add helper drops empty buckets, sorts each remaining one by lowered display name, and moves
 * its ids into the result.
 */
#include "chat/member_groups.h"

#include <algorithm>
#include <map>

#include "state/client_state.h"
#include "state/permissions.h"

namespace {

// Only ASCII A to Z are folded; bytes of multi-byte UTF-8 pass through unchanged, so non-ASCII
// names sort by raw byte value.
std::string lowered(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return s;
}

// The member's hoisted role of the highest position (the first listed wins a tie), 0 for none.
int64_t hoistedRoleOf(const Member& m, int64_t guildId) {
    // The best == 0 test takes the first eligible role whatever its position, so bestPos starting
    // at 0 never rules one out.
    int64_t best = 0, bestPos = 0;
    for (int64_t rid : m.roles) {
        auto it = clientState.roles.find(rid);
        // Skips role ids the client does not know, roles of another server, roles that are not
        // hoisted, and the default role.
        if (it == clientState.roles.end() || it->second.guild != guildId || !it->second.hoist || it->second.isDefault)
            continue;
        if (best == 0 || it->second.pos > bestPos) best = rid, bestPos = it->second.pos;
    }
    return best;
}

void sortByName(std::vector<int64_t>& ids) {
    std::vector<std::pair<std::string, int64_t>> keyed;
    for (int64_t id : ids) keyed.emplace_back(lowered(displayName(id)), id);
    // Pairs compare by lowered name first and user id second, which gives equal names their id
    // order.
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
}

}  // namespace

std::vector<MemberGroup> memberGroups(int64_t guildId) {
    auto table = clientState.members.find(guildId);
    // A server id of 0, or a server with no member table yet, yields no groups.
    if (guildId == 0 || table == clientState.members.end()) return {};

    std::map<int64_t, std::vector<int64_t>> byRole;
    std::vector<int64_t> online, offline;
    for (const auto& [uid, m] : table->second) {
        const std::string presence = presenceOf(uid);
        if (presence == "offline" || presence == "invisible") offline.push_back(uid);
        else if (int64_t rid = hoistedRoleOf(m, guildId)) byRole[rid].push_back(uid);
        else online.push_back(uid);
    }

    std::vector<MemberGroup> groups;
    auto add = [&](int64_t roleId, std::string name, bool isOffline, std::vector<int64_t>& ids) {
        if (ids.empty()) return;
        sortByName(ids);
        groups.push_back({roleId, std::move(name), isOffline, std::move(ids)});
    };
    // Role buckets are visited in serverRoles order; a bucket whose role is not in that list is
    // never emitted. The role was found in clientState.roles when bucketed, so at() finds it.
    for (int64_t rid : serverRoles(guildId, false)) {
        auto it = byRole.find(rid);
        if (it != byRole.end()) add(rid, clientState.roles.at(rid).name, false, it->second);
    }
    add(0, "Online", false, online);
    add(0, "Offline", true, offline);
    return groups;
}
