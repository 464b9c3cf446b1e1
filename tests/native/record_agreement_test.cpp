// The server's record writers and the client's record reader agree on every record kind: the
// records the server writes (record_writer, a program of its own) read back into the client's
// entities with every value of record_fixture.h, and the server's removals empty them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "net/pkt.h"
#include "state/client_state.h"
#include "state/records.h"
#include "tests/native/record_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads the whole file as bytes, skips the 4-byte length prefix and decodes the rest. A file
// shorter than 4 bytes, or one that fails to decode, gives an empty Pkt, so the record-count
// asserts below fail instead of the test crashing.
Pkt writtenByServer(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 4) return Pkt();
    auto pkt = decodePkt(std::string_view(bytes).substr(4));  // after the length prefix
    return pkt ? *pkt : Pkt();
}

TEST(RecordAgreement, EveryKindTheServerWritesReadsBackWhole) {
    using namespace fixture;
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string syncFile = dir / "sync", removeFile = dir / "remove";
    // Runs the separate writer program with both paths. A non-zero exit stops the test before any
    // file is read.
    ASSERT_EQ(std::system((std::string(PZ_RECORD_WRITER) + " " + syncFile + " " + removeFile).c_str()), 0);
    const Pkt sync = writtenByServer(syncFile), remove = writtenByServer(removeFile);
    // The counts match the lists the writer builds: ten records in the sync packet and six in the
    // remove packet.
    ASSERT_EQ(sync.records.size(), 10u);
    ASSERT_EQ(remove.records.size(), 6u);

    clearState();
    // me is reset and given only the uid, so every other value checked on me below must come from
    // the records.
    clientState.me = {};
    clientState.me.uid = ownUid;
    for (const auto& r : sync.records) applyRecord(r);
    const ClientState& s = clientState;

    // The own account: the chosen status stays, badges and founder arrive.
    EXPECT_EQ(s.me.status, "invisible");
    EXPECT_EQ(s.me.earnedBadges, ownEarned);
    EXPECT_EQ(s.me.hiddenBadges, ownHidden);
    EXPECT_TRUE(s.me.founder);
    ASSERT_TRUE(s.users.count(ownUid));
    EXPECT_EQ(s.users.at(ownUid).name, ownName);

    ASSERT_TRUE(s.users.count(otherUid));
    const User& u = s.users.at(otherUid);
    EXPECT_EQ(u.name, otherName);
    EXPECT_EQ(u.display, otherDisplay);
    EXPECT_EQ(u.status, otherStatus);
    EXPECT_EQ(u.custom, otherCustom);
    EXPECT_EQ(u.avatar, otherAvatar);
    EXPECT_EQ(u.bannerImage, otherBannerImage);
    // The client keeps only the earned badges that are not hidden: 3 & ~1 = 2.
    EXPECT_EQ(u.badges, otherEarned & ~otherHidden);
    EXPECT_EQ(u.bannerColour, otherBannerColour);
    // Someone offline shows no custom status.
    ASSERT_TRUE(s.users.count(offlineUid));
    // The away user is a copy of the other user, custom status included. So "offline" and the
    // empty custom here come from writing it with the offline flag.
    EXPECT_EQ(s.users.at(offlineUid).status, "offline");
    EXPECT_EQ(s.users.at(offlineUid).custom, "");

    ASSERT_TRUE(s.guilds.count(gid));
    const Guild& g = s.guilds.at(gid);
    EXPECT_EQ(g.name, guildName);
    EXPECT_EQ(g.owner, ownUid);
    EXPECT_EQ(g.desc, guildDesc);
    EXPECT_EQ(g.icon, guildIcon);
    EXPECT_EQ(g.badge, guildBadge);
    EXPECT_TRUE(g.official);
    // The server holds the auto roles as the string "11,12", and the reader turns it into ids.
    EXPECT_EQ(g.autoRoles, (std::vector<int64_t>{11, 12}));
    EXPECT_TRUE(g.joinOn);
    EXPECT_EQ(g.joinChannel, joinCid);
    EXPECT_EQ(g.joinMessage, joinMsg);
    EXPECT_TRUE(g.leaveOn);
    EXPECT_EQ(g.leaveChannel, leaveCid);
    EXPECT_EQ(g.leaveMessage, leaveMsg);
    EXPECT_EQ(g.created, guildCreated);

    ASSERT_TRUE(s.roles.count(rid));
    const Role& role = s.roles.at(rid);
    EXPECT_EQ(role.guild, gid);
    EXPECT_EQ(role.name, roleName);
    EXPECT_EQ(role.color, roleColour);
    EXPECT_EQ(role.perms, rolePerms);
    EXPECT_EQ(role.pos, rolePos);
    EXPECT_TRUE(role.hoist);
    EXPECT_FALSE(role.isDefault);
    EXPECT_EQ(role.icon, roleIcon);

    // Members are keyed by guild, then by user. The first count guards the second at().
    ASSERT_TRUE(s.members.count(gid) && s.members.at(gid).count(otherUid));
    EXPECT_EQ(s.members.at(gid).at(otherUid).roles, std::vector<int64_t>{rid});
    EXPECT_EQ(s.members.at(gid).at(otherUid).joined, joined);

    ASSERT_TRUE(s.channels.count(categoryId));
    EXPECT_EQ(s.channels.at(categoryId).type, ChannelCategory);
    ASSERT_TRUE(s.channels.count(cid));
    const Channel& c = s.channels.at(cid);
    EXPECT_EQ(c.guild, gid);
    EXPECT_EQ(c.name, channelName);
    EXPECT_EQ(c.type, ChannelText);
    EXPECT_EQ(c.topic, channelTopic);
    EXPECT_EQ(c.slow, slow);
    EXPECT_EQ(c.parent, categoryId);
    EXPECT_EQ(c.pos, channelPos);
    EXPECT_TRUE(c.priv);
    EXPECT_TRUE(c.readOnly);
    EXPECT_EQ(c.roles, std::vector<int64_t>{rid});
    EXPECT_EQ(c.perms, channelPerms);
    EXPECT_EQ(c.last, last);
    EXPECT_EQ(c.ack, ack);
    // last 500 against ack 400 leaves messages unread. The DM below has last and ack both 30, so
    // it is read.
    EXPECT_TRUE(s.unreadChannels.count(cid));  // read up to 400 of 500

    ASSERT_TRUE(s.channels.count(dmCid));
    const Channel& dm = s.channels.at(dmCid);
    EXPECT_EQ(dm.type, ChannelDm);
    EXPECT_EQ(dm.guild, 0);
    EXPECT_EQ(dm.peer, otherUid);
    EXPECT_EQ(dm.last, dmLast);
    EXPECT_FALSE(s.unreadChannels.count(dmCid));

    ASSERT_TRUE(s.relationships.count(otherUid));
    EXPECT_EQ(s.relationships.at(otherUid), "friend");

    // The removals are applied in the writer's order: relation, member, role, DM channel, text
    // channel, guild.
    for (const auto& r : remove.records) removeRecord(r);
    EXPECT_FALSE(s.relationships.count(otherUid));
    EXPECT_FALSE(s.roles.count(rid));
    EXPECT_FALSE(s.channels.count(cid));
    EXPECT_FALSE(s.channels.count(dmCid));
    EXPECT_FALSE(s.guilds.count(gid));
    // The && keeps at() from throwing once the guild's member map is gone.
    EXPECT_FALSE(s.members.count(gid) && s.members.at(gid).count(otherUid));
    // clientState is global, so it is cleared again so that later tests do not see these entities.
    clearState();
}

}  // namespace
