/*
 * Builds the ready packet. It reads the user's read marks, servers, relationships and
 * direct-message channels, collects every other user id found in them into a sorted set, and then
 * appends records in the order the header describes. Channels that channelPerms hides are left
 * out. Channels and DMs without a read mark get ack 0.
 */
#include "server/community/ready.h"

#include <set>

#include "server/community/dms.h"
#include "server/community/fanout.h"
#include "server/community/perms.h"
#include "server/community/records.h"
#include "server/community/relations.h"

Pkt readyPacket(Server& s, const User& me) {
    Db& db = s.accounts.db;
    const auto online = onlineUsers(s);
    const auto marks = readMarks(db, me.id);
    std::vector<GuildView> guilds;
    for (int64_t gid : guildsOf(db, me.id))
        if (auto v = loadGuild(db, gid)) guilds.push_back(std::move(*v));
    const auto relations = relationsOf(db, me.id);
    const auto dms = dmsOf(db, me.id);

    // The set removes users who appear in several servers or lists. The own id is dropped because
    // the own record, with its private fields, already comes first.
    std::set<int64_t> people;
    for (const GuildView& v : guilds)
        for (const auto& [uid, m] : v.members) people.insert(uid);
    for (const auto& [uid, state] : relations) people.insert(uid);
    for (const DmRow& d : dms) people.insert(d.peer);
    people.erase(me.id);

    Pkt p("ready");
    p.records.push_back(ownUserRecord(me));
    for (const User& u : usersByIds(db, std::vector<int64_t>(people.begin(), people.end())))
        p.records.push_back(userRecord(u, online.count(u.id) > 0));
    for (const GuildView& v : guilds) {
        p.records.push_back(guildRecord(v.g));
        for (const RoleRow& r : v.roles) p.records.push_back(roleRecord(r));
        for (const ChannelRow& c : v.channels)
            if (auto perms = channelPerms(v, c, me.id)) {
                auto it = marks.find(c.id);
                p.records.push_back(channelRecord(c, *perms, it == marks.end() ? 0 : it->second));
            }
        for (const auto& [uid, m] : v.members) p.records.push_back(memberRecord(v.g.id, m));
    }
    for (const DmRow& d : dms) {
        auto it = marks.find(d.cid);
        p.records.push_back(dmRecord(d.cid, d.peer, d.last, it == marks.end() ? 0 : it->second));
    }
    for (const auto& [uid, state] : relations) p.records.push_back(relationRecord(uid, state));
    return p;
}
