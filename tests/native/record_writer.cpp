// Writes one record of every kind with the server's record writers, from the values of
// record_fixture.h: a "sync" packet to the first file and a "remove" packet to the second. A
// program of its own, as the server's and the client's entity types share names.
#include <cstdio>
#include <fstream>

#include "net/pkt.h"
#include "server/community/records.h"
#include "tests/native/record_fixture.h"

// Exits 2 on a wrong argument count. The agreement test accepts only exit status 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: record_writer SYNC_FILE REMOVE_FILE\n");
        return 2;
    }
    using namespace fixture;
    User own;
    own.id = ownUid;
    own.name = ownName;
    // The client test expects this status to come back unchanged on its own account.
    own.status = "invisible";
    own.earned = ownEarned;
    own.hiddenBadges = ownHidden;
    own.founder = true;

    User other;
    other.id = otherUid;
    other.name = otherName;
    other.display = otherDisplay;
    other.status = otherStatus;
    other.custom = otherCustom;
    other.avatar = otherAvatar;
    other.bannerImage = otherBannerImage;
    other.earned = otherEarned;
    other.hiddenBadges = otherHidden;
    other.bannerColor = otherBannerColour;

    // This copies every field of the other user, custom status included. The only differences are
    // the id and the false passed to userRecord below.
    User away = other;
    away.id = offlineUid;

    GuildRow g;
    g.id = gid;
    g.name = guildName;
    g.owner = ownUid;
    g.desc = guildDesc;
    g.icon = guildIcon;
    g.badge = guildBadge;
    g.official = true;
    g.autoRoles = autoRoles;
    g.joinOn = true;
    g.joinCid = joinCid;
    g.joinMsg = joinMsg;
    g.leaveOn = true;
    g.leaveCid = leaveCid;
    g.leaveMsg = leaveMsg;
    g.created = guildCreated;

    RoleRow role;
    role.id = rid;
    role.gid = gid;
    role.name = roleName;
    role.color = roleColour;
    role.perms = rolePerms;
    role.pos = rolePos;
    role.hoist = true;
    role.icon = roleIcon;

    MemberRow member;
    member.uid = otherUid;
    member.joined = joined;
    member.roles = {rid};

    // The category gets only the fields the test checks, and it is written with an ack of 0.
    ChannelRow category;
    category.id = categoryId;
    category.gid = gid;
    category.name = "Upper deck";
    category.type = "category";

    ChannelRow channel;
    channel.id = cid;
    channel.gid = gid;
    channel.name = channelName;
    channel.type = "text";
    channel.topic = channelTopic;
    channel.slow = slow;
    channel.parent = categoryId;
    channel.pos = channelPos;
    channel.priv = true;
    channel.ro = true;
    channel.roles = {rid};
    channel.last = last;

    Pkt sync("sync");
    // The order here is the order the client applies them in. The second argument to userRecord is
    // what separates the online other user from away, whose status must read back as offline.
    sync.records = {ownUserRecord(own),
                    userRecord(other, true),
                    userRecord(away, false),
                    guildRecord(g),
                    roleRecord(role),
                    memberRecord(gid, member),
                    channelRecord(category, channelPerms, 0),
                    channelRecord(channel, channelPerms, ack),
                    dmRecord(dmCid, otherUid, dmLast, dmAck),
                    relationRecord(otherUid, "friend")};
    // The test checks each of these entities is gone after the client applies these records in
    // this order.
    Pkt remove("remove");
    remove.records = {removeRelationRecord(otherUid), removeMemberRecord(gid, otherUid), removeRoleRecord(rid),
                      removeChannelRecord(dmCid), removeChannelRecord(cid), removeGuildRecord(gid)};

    // The agreement test skips the first 4 bytes of each file as a length prefix before decoding.
    std::ofstream(argv[1], std::ios::binary) << encodePkt(sync);
    std::ofstream(argv[2], std::ios::binary) << encodePkt(remove);
    return 0;
}
