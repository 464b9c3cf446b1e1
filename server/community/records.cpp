/*
 * Turns rows into Pkt::Record maps keyed by rec:: names, with numbers as decimal text and flags as
 * "1" or "0". Both user records start from a shared set of fields: the own record adds status,
 * custom status, earned and hidden badges and the founder flag, while records for others carry
 * only the status others may see. Server channels and direct-message channels share one key set
 * under the channel kind, and the remove records carry only the kind and identifying ids.
 */
#include "server/community/records.h"

#include "net/perm_bits.h"
#include "net/record_fields.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }
const char* flag(bool b) { return b ? "1" : "0"; }

Pkt::Record commonUserFields(const User& u) {
    // Badges shown are those earned minus those hidden. Example: earned 3 and hidden 2 give 1.
    Pkt::Record r = {{rec::kind, rec::kindUser},
                     {rec::uid, num(u.id)},
                     {rec::name, u.name},
                     {rec::display, u.display},
                     {rec::avatar, u.avatar},
                     {rec::activity, ""},
                     {rec::bannerImage, u.bannerImage},
                     {rec::badges, num(u.earned & ~u.hiddenBadges)}};
    // A missing key means no custom colour; there is no sentinel value.
    if (u.bannerColor) r.emplace(rec::bannerColour, num(*u.bannerColor));  // absent means no custom colour
    return r;
}

}  // namespace

Pkt::Record ownUserRecord(const User& u) {
    Pkt::Record r = commonUserFields(u);
    r.emplace(rec::status, u.status);
    r.emplace(rec::custom, u.custom);
    r.emplace(rec::earned, num(u.earned));
    r.emplace(rec::hiddenBadges, num(u.hiddenBadges));
    r.emplace(rec::founder, flag(u.founder));
    return r;
}

std::string shownStatus(const User& u, bool online) {
    // Offline users and invisible users both show "offline". Example: an online "idle" user shows
    // "idle", and an online "invisible" user shows "offline".
    return !online || u.status == "invisible" ? "offline" : u.status;
}

Pkt::Record userRecord(const User& u, bool online) {
    Pkt::Record r = commonUserFields(u);
    const std::string status = shownStatus(u, online);
    // The custom status is blanked whenever the user is shown offline, including when invisible.
    r.emplace(rec::custom, status == "offline" ? std::string() : u.custom);
    r.emplace(rec::status, status);
    return r;
}

Pkt::Record guildRecord(const GuildRow& g) {
    return {{rec::kind, rec::kindGuild},
            {rec::gid, num(g.id)},
            {rec::name, g.name},
            {rec::owner, num(g.owner)},
            {rec::desc, g.desc},
            {rec::icon, g.icon},
            {rec::badge, num(g.badge)},
            {rec::official, flag(g.official)},
            {rec::autoRoles, g.autoRoles},
            {rec::joinOn, flag(g.joinOn)},
            {rec::joinChannel, num(g.joinCid)},
            {rec::joinMessage, g.joinMsg},
            {rec::leaveOn, flag(g.leaveOn)},
            {rec::leaveChannel, num(g.leaveCid)},
            {rec::leaveMessage, g.leaveMsg},
            {rec::created, num(g.created)}};
}

Pkt::Record roleRecord(const RoleRow& r) {
    return {{rec::kind, rec::kindRole},
            {rec::rid, num(r.id)},
            {rec::gid, num(r.gid)},
            {rec::name, r.name},
            {rec::color, num(r.color)},
            {rec::perms, num(r.perms)},
            {rec::pos, num(r.pos)},
            {rec::hoist, flag(r.hoist)},
            {rec::isDefault, flag(r.isDefault)},
            {rec::icon, num(r.icon)}};
}

Pkt::Record memberRecord(int64_t gid, const MemberRow& m) {
    return {{rec::kind, rec::kindMember},
            {rec::gid, num(gid)},
            {rec::uid, num(m.uid)},
            {rec::roles, joinIds(m.roles)},
            {rec::joined, num(m.joined)}};
}

Pkt::Record channelRecord(const ChannelRow& c, int64_t perms, int64_t ack) {
    return {{rec::kind, rec::kindChannel},
            {rec::cid, num(c.id)},
            {rec::gid, num(c.gid)},
            {rec::name, c.name},
            {rec::type, c.type},
            {rec::peer, "0"},
            {rec::topic, c.topic},
            {rec::slow, num(c.slow)},
            {rec::parent, num(c.parent)},
            {rec::pos, num(c.pos)},
            {rec::priv, flag(c.priv)},
            {rec::roles, joinIds(c.roles)},
            {rec::readOnly, flag(c.ro)},
            {rec::perms, num(perms)},
            {rec::last, num(c.last)},
            {rec::ack, num(ack)}};
}

Pkt::Record dmRecord(int64_t cid, int64_t peer, int64_t last, int64_t ack) {
    return {{rec::kind, rec::kindChannel},
            {rec::cid, num(cid)},
            {rec::gid, "0"},
            {rec::name, ""},
            {rec::type, rec::typeDm},
            {rec::peer, num(peer)},
            {rec::topic, ""},
            {rec::slow, "0"},
            {rec::parent, "0"},
            {rec::pos, "0"},
            {rec::priv, "0"},
            {rec::roles, ""},
            {rec::readOnly, "0"},
            {rec::perms, num(DmPermissions)},
            {rec::last, num(last)},
            {rec::ack, num(ack)}};
}

Pkt::Record relationRecord(int64_t uid, const std::string& state) {
    return {{rec::kind, rec::kindRelation}, {rec::uid, num(uid)}, {rec::state, state}};
}

// Remove records carry only the kind and the ids that identify the row.
Pkt::Record removeGuildRecord(int64_t gid) { return {{rec::kind, rec::kindGuild}, {rec::gid, num(gid)}}; }
Pkt::Record removeChannelRecord(int64_t cid) { return {{rec::kind, rec::kindChannel}, {rec::cid, num(cid)}}; }
Pkt::Record removeMemberRecord(int64_t gid, int64_t uid) {
    return {{rec::kind, rec::kindMember}, {rec::gid, num(gid)}, {rec::uid, num(uid)}};
}
Pkt::Record removeRoleRecord(int64_t rid) { return {{rec::kind, rec::kindRole}, {rec::rid, num(rid)}}; }
Pkt::Record removeRelationRecord(int64_t uid) { return {{rec::kind, rec::kindRelation}, {rec::uid, num(uid)}}; }
