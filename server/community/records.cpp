#include "server/community/records.h"

#include "state/perm_bits.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }
const char* flag(bool b) { return b ? "1" : "0"; }

Pkt::Record commonUserFields(const User& u) {
    Pkt::Record r = {{"k", "u"},          {"uid", num(u.id)},      {"name", u.name},
                     {"display", u.display}, {"avatar", u.avatar}, {"act", ""},
                     {"bimg", u.bannerImage}, {"badges", num(u.earned & ~u.hiddenBadges)}};
    if (u.bannerColor) r.emplace("bcol", num(*u.bannerColor));  // absent means no custom colour
    return r;
}

}  // namespace

Pkt::Record ownUserRecord(const User& u) {
    Pkt::Record r = commonUserFields(u);
    r.emplace("status", u.status);
    r.emplace("custom", u.custom);
    r.emplace("earned", num(u.earned));
    r.emplace("bh", num(u.hiddenBadges));
    r.emplace("founder", flag(u.founder));
    return r;
}

std::string shownStatus(const User& u, bool online) {
    return !online || u.status == "invisible" ? "offline" : u.status;
}

Pkt::Record userRecord(const User& u, bool online) {
    Pkt::Record r = commonUserFields(u);
    const std::string status = shownStatus(u, online);
    r.emplace("custom", status == "offline" ? std::string() : u.custom);
    r.emplace("status", status);
    return r;
}

Pkt::Record guildRecord(const GuildRow& g) {
    return {{"k", "g"},
            {"gid", num(g.id)},
            {"name", g.name},
            {"owner", num(g.owner)},
            {"desc", g.desc},
            {"icon", g.icon},
            {"badge", num(g.badge)},
            {"def", flag(g.official)},
            {"ar", g.autoRoles},
            {"jon", flag(g.joinOn)},
            {"jcid", num(g.joinCid)},
            {"jmsg", g.joinMsg},
            {"lon", flag(g.leaveOn)},
            {"lcid", num(g.leaveCid)},
            {"lmsg", g.leaveMsg},
            {"created", num(g.created)}};
}

Pkt::Record roleRecord(const RoleRow& r) {
    return {{"k", "r"},           {"rid", num(r.id)},     {"gid", num(r.gid)},       {"name", r.name},
            {"color", num(r.color)}, {"perms", num(r.perms)}, {"pos", num(r.pos)},     {"hoist", flag(r.hoist)},
            {"def", flag(r.isDefault)}, {"icon", num(r.icon)}};
}

Pkt::Record memberRecord(int64_t gid, const MemberRow& m) {
    return {{"k", "m"}, {"gid", num(gid)}, {"uid", num(m.uid)}, {"roles", joinIds(m.roles)}, {"joined", num(m.joined)}};
}

Pkt::Record channelRecord(const ChannelRow& c, int64_t perms, int64_t ack) {
    return {{"k", "c"},         {"cid", num(c.id)},      {"gid", num(c.gid)},         {"name", c.name},
            {"type", c.type},   {"peer", "0"},           {"topic", c.topic},          {"slow", num(c.slow)},
            {"parent", num(c.parent)}, {"pos", num(c.pos)}, {"priv", flag(c.priv)},   {"roles", joinIds(c.roles)},
            {"ro", flag(c.ro)}, {"perms", num(perms)},   {"last", num(c.last)},       {"ack", num(ack)}};
}

Pkt::Record dmRecord(int64_t cid, int64_t peer, int64_t last, int64_t ack) {
    return {{"k", "c"},      {"cid", num(cid)},   {"gid", "0"},    {"name", ""},     {"type", "dm"},
            {"peer", num(peer)}, {"topic", ""},  {"slow", "0"},    {"parent", "0"},  {"pos", "0"},
            {"priv", "0"},   {"roles", ""},       {"ro", "0"},     {"perms", num(DmPermissions)},
            {"last", num(last)}, {"ack", num(ack)}};
}

Pkt::Record relationRecord(int64_t uid, const std::string& state) {
    return {{"k", "f"}, {"uid", num(uid)}, {"state", state}};
}

Pkt::Record removeGuildRecord(int64_t gid) { return {{"k", "g"}, {"gid", num(gid)}}; }
Pkt::Record removeChannelRecord(int64_t cid) { return {{"k", "c"}, {"cid", num(cid)}}; }
Pkt::Record removeMemberRecord(int64_t gid, int64_t uid) { return {{"k", "m"}, {"gid", num(gid)}, {"uid", num(uid)}}; }
Pkt::Record removeRoleRecord(int64_t rid) { return {{"k", "r"}, {"rid", num(rid)}}; }
Pkt::Record removeRelationRecord(int64_t uid) { return {{"k", "f"}, {"uid", num(uid)}}; }
