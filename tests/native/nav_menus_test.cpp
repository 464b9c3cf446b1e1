// The navigation's context menus by channel kind, permission, ownership and role rank.
#include "chat/nav_menus.h"
#include "net/perm_bits.h"
#include "tests/native/nav_fixture.h"

namespace {

// One line per menu: items joined by "|"; "!" marks danger, "[x]"/"[ ]" check items, "*" the
// current status, "---" a separator and "#" a header.
std::string render(const std::vector<NavMenuItem>& items) {
    std::string out;
    for (const auto& i : items) {
        if (!out.empty()) out += "|";
        if (i.separator) {
            out += "---";
            continue;
        }
        if (i.header) out += "#";
        if (i.danger) out += "!";
        if (i.checkbox) out += i.checked ? "[x]" : "[ ]";
        else if (i.checked) out += "*";
        out += i.label;
    }
    return out;
}

// Server 1 owned by user 1, with the roles "staff" (pos 5: manage channels and roles, kick,
// ban, invites), "red" (pos 3, red), "top" (pos 7, colourless), "banner" (pos 4: ban only) and
// a default role without permissions. Channels: category 100 with text 101, voice 102 and 103;
// DM 30 with user 7 ("bob").
struct NavMenus : NavTest {
    void SetUp() override {
        NavTest::SetUp();
        auto role = [](int64_t rid, const char* name, int64_t perms, int64_t pos, int64_t colour) {
            return with(with(StateTest::role(rid, 1, perms, pos), "name", name), "color", std::to_string(colour));
        };
        const int64_t staff = PermManageChannels | PermManageRoles | PermKickMembers | PermBanMembers | PermCreateInvites;
        for (const auto& r : {guild(1, "Harbour"), role(5, "staff", staff, 5, 0x00FF00), role(3, "red", 0, 3, 0xFF0000),
                              role(7, "top", 0, 7, 0), role(4, "banner", PermBanMembers, 4, 0),
                              StateTest::role(9, 1, 0, 0, true), channel(100, 1, "category"),
                              channel(101, 1, "text", 0, 100), channel(102, 1, "voice", 1, 100),
                              channel(103, 1, "voice", 2, 100), dm(30, 7), user(7, "bob"), member(1, 7, "3")})
            applyRecord(r);
    }
    void myRoles(const char* roles) { applyRecord(member(1, kMe, roles)); }
    void ownServer() { applyRecord(guild(1, "Harbour", kMe)); }
};

TEST_F(NavMenus, ChannelMenu) {
    clientState.voiceChannel = 102;
    const struct { const char* what; const char* myRoles; int64_t channel; bool collapsed; const char* menu; } cases[] = {
        {"category", "", 100, false, "Collapse category"},
        {"collapsed category, managing",
         "5", 100, true, "Expand category|Create channel here|Edit category|Move up|Move down|!Delete category"},
        {"text channel", "", 101, false, "Copy channel name|Mark as read|Mute channel"},
        {"text channel, managing", "5", 101, false,
         "Copy channel name|Mark as read|Mute channel|Invite people|Edit channel|Move up|Move down|!Delete channel"},
        {"the voice channel the user is in", "", 102, false, "Copy channel name|!Disconnect|Mark as read|Mute channel"},
        {"another voice channel", "", 103, false, "Copy channel name|Join voice|Mark as read|Mute channel"},
        {"DM", "5", 30, false, "Mark as read|Mute channel|Profile|Call"},
        {"unknown", "5", 99, false, ""},
    };
    for (const auto& c : cases) {
        myRoles(c.myRoles);
        navState.collapsedCategories.clear();
        if (c.collapsed) navState.collapsedCategories.insert(c.channel);
        EXPECT_EQ(render(channelMenuItems(c.channel)), c.menu) << c.what;
    }
}

TEST_F(NavMenus, GuildMenu) {
    const char* tail = "|---|Mute server|Mark as read|!Leave server";
    const struct { const char* what; const char* myRoles; bool owner; std::string menu; } cases[] = {
        {"member", "", false, std::string("Server info") + tail},
        {"ban only: settings", "4", false, std::string("Server info|Server settings") + tail},
        {"staff", "5", false,
         std::string("Invite people|Server info|Server settings|Create channel|Create category") + tail},
        {"owner", "", true,
         "Invite people|Server info|Server settings|Create channel|Create category|---|Mute server|Mark as read|"
         "!Delete server"},
    };
    for (const auto& c : cases) {
        myRoles(c.myRoles);
        if (c.owner) ownServer();
        EXPECT_EQ(render(guildMenuItems(1)), c.menu) << c.what;
    }
    EXPECT_TRUE(guildMenuItems(2).empty());
}

TEST_F(NavMenus, MemberMenuByRankAndRelationship) {
    const std::string person = "Profile|Message|Call|Add friend";
    const std::string tail = "|!Block|Copy username";
    const struct { const char* what; const char* myRoles; bool owner; const char* theirRoles; const char* relation; int64_t guild; int64_t user; std::string menu; } cases[] = {
        {"myself in a DM", "", false, "3", "", 0, kMe, "Profile"},
        {"myself with Manage roles", "5", false, "3", "", 1, kMe, "Profile|---|#Roles|[ ]banner|[ ]red"},
        {"someone in a DM", "5", false, "3", "", 0, 7, person + tail},
        {"a friend", "", false, "3", "friend", 1, 7, "Profile|Message|Call|Remove friend" + tail},
        {"a pending request", "", false, "3", "incoming", 1, 7, "Profile|Message|Call" + tail},
        {"someone blocked", "", false, "3", "blocked", 1, 7, "Profile|Message|Call|Unblock|Copy username"},
        {"ranked below a manager", "5", false, "3", "", 1, 7, person + "|---|#Roles|[ ]banner|[x]red|!Kick bob|!Ban bob" + tail},
        {"ranked above a manager", "5", false, "7", "", 1, 7, person + "|---|#Roles|[ ]banner|[ ]red" + tail},
        {"ban only", "4", false, "3", "", 1, 7, person + "|!Ban bob" + tail},
        {"as the owner", "", true, "3,7", "", 1, 7,
         person + "|---|#Roles|[x]top|[ ]staff|[ ]banner|[x]red|!Kick bob|!Ban bob|!Transfer ownership" + tail},
        {"someone who left", "5", false, "", "", 1, 8, "Profile|Message|Call|Add friend" + tail},
    };
    for (const auto& c : cases) {
        myRoles(c.myRoles);
        if (c.owner) ownServer();
        else applyRecord(guild(1, "Harbour"));
        applyRecord(member(1, 7, c.theirRoles));
        clientState.relationships.clear();
        if (*c.relation) clientState.relationships[7] = c.relation;
        EXPECT_EQ(render(memberMenuItems(c.guild, c.user)), c.menu) << c.what;
    }

    myRoles("5");
    applyRecord(guild(1, "Harbour"));
    std::vector<std::pair<int64_t, int64_t>> roleDots;  // role id, dot colour
    for (const auto& i : memberMenuItems(1, 7))
        if (i.action == NavAction::ToggleRole) roleDots.emplace_back(i.roleId, i.dotColour);
    EXPECT_EQ(roleDots, (std::vector<std::pair<int64_t, int64_t>>{{4, 0}, {3, 0xFF0000}}));
}

TEST_F(NavMenus, StatusMenuMarksTheCurrentStatusAndSettings) {
    clientState.me.status = "idle";
    settings.game = true;
    settings.notify = false;
    EXPECT_EQ(render(statusMenuItems()),
              "Online|*Idle|Do not disturb|Invisible|Set a custom status|View my card|View full profile|Edit profile|"
              "[x]Game Mode|[ ]Desktop notifications|[x]Sound effects|All settings|Copy username");
    const auto items = statusMenuItems();
    EXPECT_EQ(items[2].status, "dnd");
    EXPECT_EQ(items[3].status, "invisible");

    const struct { const char* status; const char* label; } labels[] = {
        {"online", "Online"}, {"idle", "Idle"}, {"dnd", "Do not disturb"}, {"invisible", "Invisible"},
        {"offline", "Offline"}, {"away", "Offline"}, {"", "Offline"}};
    for (const auto& l : labels) EXPECT_EQ(statusLabel(l.status), l.label) << l.status;
}

}  // namespace
