// Server-level permissions from roles, channel-level ones as sent, and the role hierarchy.
#include <limits>

#include "state/permissions.h"
#include "state/records.h"
#include "tests/native/state_fixture.h"

namespace {

using Ids = std::vector<int64_t>;

struct StatePermissions : StateTest {
    // Server 1, owned by user 1. Roles: 3 and 2 both default (the lower id counts), 4 Admin at
    // 10, 5 Kick at 5, 6 Manage roles + Ban at 3, 7 plain at 1.
    void SetUp() override {
        StateTest::SetUp();
        for (const auto& r : {guild(1, "A", 1), role(3, 1, PermSendMessages, 0, true), role(2, 1, PermAddReactions, 0, true),
                              role(4, 1, PermAdministrator, 10), role(5, 1, PermKickMembers, 5),
                              role(6, 1, PermManageRoles | PermBanMembers, 3), role(7, 1, 0, 1)})
            applyRecord(r);
    }
    void memberWith(int64_t uid, const char* roles) { applyRecord(member(1, uid, roles)); }
};

TEST_F(StatePermissions, ServerPermissions) {
    memberWith(1, "");       // the owner, without roles
    memberWith(8, "4");      // administrator
    memberWith(9, "");       // nothing listed
    memberWith(10, "5,6,99");  // two roles and a deleted one
    memberWith(11, "3");     // the default role listed explicitly
    const struct { int64_t uid; int64_t perms; } cases[] = {
        {1, AllPermissions},
        {8, AllPermissions},
        {9, PermAddReactions},
        {10, PermAddReactions | PermKickMembers | PermManageRoles | PermBanMembers},
        {11, PermAddReactions | PermSendMessages},
        {12, 0},  // not a member
    };
    for (const auto& c : cases) EXPECT_EQ(guildPerms(1, c.uid), c.perms) << c.uid;
    EXPECT_EQ(guildPerms(2, 1), 0);  // no such server
}

TEST_F(StatePermissions, TheSignedInUsersChecks) {
    memberWith(kMe, "5");
    EXPECT_TRUE(hasGuildPerm(1, PermKickMembers));
    EXPECT_TRUE(hasGuildPerm(1, 0x74));  // any bit of the mask
    EXPECT_FALSE(hasGuildPerm(1, PermManageServer));
    EXPECT_FALSE(isOwner(1));
    for (int64_t bit = 1; bit <= AllPermissions; bit <<= 1) EXPECT_FALSE(hasGuildPerm(0, bit)) << bit;

    applyRecord(guild(1, "A", kMe));
    EXPECT_TRUE(isOwner(1));
    EXPECT_TRUE(hasGuildPerm(1, PermManageServer));
    EXPECT_FALSE(isOwner(2));
}

TEST_F(StatePermissions, HighestRolePosition) {
    memberWith(1, "7");
    memberWith(9, "");
    memberWith(10, "7,6,99");
    memberWith(11, "3");
    EXPECT_EQ(highestRolePos(1, 1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(highestRolePos(1, 9), 0);
    EXPECT_EQ(highestRolePos(1, 10), 3);
    EXPECT_EQ(highestRolePos(1, 11), 0);   // the default role does not count
    EXPECT_EQ(highestRolePos(1, 12), -1);  // left the server: below everyone
}

TEST_F(StatePermissions, ChannelPermissions) {
    applyRecord({{"k", "c"}, {"cid", "20"}, {"gid", "1"}, {"type", "text"}, {"perms", "5120"}});
    applyRecord({{"k", "c"}, {"cid", "21"}, {"type", "dm"}, {"perms", "0"}});
    EXPECT_EQ(channelPerms(20), PermSendMessages | PermAddReactions);
    EXPECT_EQ(channelPerms(21), 0xFC01);
    EXPECT_EQ(channelPerms(22), 0);
}

TEST_F(StatePermissions, RoleListsColoursAndIcons) {
    EXPECT_EQ(serverRoles(1, false), (Ids{4, 5, 6, 7}));
    const Ids withDefault = serverRoles(1, true);
    ASSERT_EQ(withDefault.size(), 6u);
    EXPECT_EQ(Ids(withDefault.begin(), withDefault.begin() + 4), (Ids{4, 5, 6, 7}));
    EXPECT_TRUE(serverRoles(2, true).empty());

    // Colours and icons: 30 (pos 8, no colour, icon 36 = none), 31 (pos 6, red, icon 5),
    // 32 (pos 6, blue, icon 9), 33 (pos 2, green, icon 35).
    auto styled = [](int64_t rid, int64_t pos, int64_t color, int64_t icon) {
        Pkt::Record r = role(rid, 1, 0, pos);
        r["color"] = std::to_string(color);
        r["icon"] = std::to_string(icon);
        return r;
    };
    for (const auto& r : {styled(30, 8, 0, 36), styled(31, 6, 0xFF0000, 5), styled(32, 6, 0x0000FF, 9), styled(33, 2, 0x00FF00, 35)})
        applyRecord(r);
    memberWith(20, "30,31,32,33");
    memberWith(21, "32,31");
    memberWith(22, "33");
    memberWith(23, "30");
    EXPECT_EQ(memberColour(1, 20, 7), 0xFF0000);  // the first of two at the same position
    EXPECT_EQ(memberColour(1, 21, 7), 0x0000FF);
    EXPECT_EQ(memberColour(1, 22, 7), 0x00FF00);
    EXPECT_EQ(memberColour(1, 23, 7), 7);
    EXPECT_EQ(memberColour(1, 99, 7), 7);
    EXPECT_EQ(memberIcon(1, 20), 31);
    EXPECT_EQ(memberIcon(1, 21), 32);
    EXPECT_EQ(memberIcon(1, 22), 33);
    EXPECT_EQ(memberIcon(1, 23), 0);
    EXPECT_EQ(memberIcon(0, 20), 0);
}

TEST_F(StatePermissions, Hierarchy) {
    // The signed-in user holds Manage roles + Ban at 3 and Kick at 5: highest 5.
    memberWith(kMe, "6,5");
    memberWith(8, "7");   // at 1
    memberWith(9, "5");   // at 5, equal
    memberWith(10, "4");  // at 10
    EXPECT_FALSE(canEditRole(1, 5));  // at 5: not below
    EXPECT_TRUE(canEditRole(1, 6));
    EXPECT_TRUE(canEditRole(1, 7));
    EXPECT_FALSE(canEditRole(1, 4));
    EXPECT_FALSE(canEditRole(1, 2));  // the default role
    EXPECT_FALSE(canEditRole(1, 99));
    EXPECT_TRUE(canAssignRole(1, 7));
    EXPECT_FALSE(canAssignRole(1, 5));

    EXPECT_TRUE(canKick(1, 8));
    EXPECT_TRUE(canBan(1, 8));
    EXPECT_FALSE(canKick(1, 9));
    EXPECT_FALSE(canKick(1, 10));
    EXPECT_FALSE(canKick(1, kMe));
    EXPECT_TRUE(canKick(1, 12));         // not a member any more: ranks below everyone
    EXPECT_FALSE(canModerateVoice(1, 8));  // no "Mute and disconnect members"

    // The owner edits every role but the default one and acts on everyone else.
    applyRecord(guild(1, "A", kMe));
    for (int64_t rid : {4, 5, 6, 7}) EXPECT_TRUE(canEditRole(1, rid)) << rid;
    EXPECT_FALSE(canEditRole(1, 2));
    EXPECT_TRUE(canKick(1, 10));
    EXPECT_TRUE(canModerateVoice(1, 10));
    EXPECT_FALSE(canBan(1, kMe));

    // Without Manage roles nothing is editable, whatever the position.
    applyRecord(guild(1, "A", 1));
    memberWith(kMe, "5");
    EXPECT_FALSE(canEditRole(1, 7));
    EXPECT_FALSE(canAssignRole(1, 7));
}

}  // namespace
