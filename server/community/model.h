// A server ("guild") as stored: its row, roles, channels and members, loaded together so
// permissions and per-recipient records can be computed without further queries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/db.h"

struct GuildRow {
    int64_t id = 0;
    std::string name;
    int64_t owner = 0;
    std::string desc, icon;
    int64_t badge = 0;
    bool official = false;
    std::string autoRoles;  // comma-separated role ids
    bool joinOn = false;
    int64_t joinCid = 0;
    std::string joinMsg;
    bool leaveOn = false;
    int64_t leaveCid = 0;
    std::string leaveMsg;
    int64_t created = 0;
};

struct RoleRow {
    int64_t id = 0, gid = 0;
    std::string name;
    int64_t color = 0, perms = 0, pos = 0;
    bool hoist = false, isDefault = false;
    int64_t icon = 0;
};

struct ChannelRow {
    int64_t id = 0, gid = 0;
    std::string name, type, topic;  // type: "text", "voice", "category" or "dm"
    int64_t slow = 0, parent = 0, pos = 0;
    bool priv = false, ro = false;
    std::vector<int64_t> roles;  // ascending ids of the roles a private channel admits
    int64_t last = 0;
};

struct MemberRow {
    int64_t uid = 0, joined = 0;
    std::vector<int64_t> roles;  // ascending ids, the default role not listed
};

struct GuildView {
    GuildRow g;
    std::vector<RoleRow> roles;        // ascending id
    std::vector<ChannelRow> channels;  // ascending id
    std::map<int64_t, MemberRow> members;

    const RoleRow* role(int64_t rid) const;
    const ChannelRow* channel(int64_t cid) const;
    const MemberRow* member(int64_t uid) const;
    // The first role by id with the default flag; null when there is none.
    const RoleRow* defaultRole() const;
};

std::optional<GuildView> loadGuild(Db& db, int64_t gid);
// Ids of the servers the user belongs to, ascending.
std::vector<int64_t> guildsOf(Db& db, int64_t uid);
// The guild a channel or role belongs to; 0 when unknown (or a direct-message channel).
int64_t guildOfChannel(Db& db, int64_t cid);
int64_t guildOfRole(Db& db, int64_t rid);

// Decimal ids joined by ","; and back, dropping pieces that read as 0, sorted and unique.
std::string joinIds(const std::vector<int64_t>& ids);
std::vector<int64_t> splitIds(const std::string& text);

// The user's read marks: channel id → newest message id read.
std::map<int64_t, int64_t> readMarks(Db& db, int64_t uid);
