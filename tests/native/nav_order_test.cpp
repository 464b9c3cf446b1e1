// Dropping a dragged channel or category in the sidebar, and the member list's groups.
#include "chat/channel_drop.h"
#include "chat/member_groups.h"
#include "requests/requests.h"
#include "tests/native/nav_fixture.h"

namespace {

// Server 1, in display order: loose 1 and 2, channel 5 whose category is gone, category 100
// with 101 and 102, category 200 with 201, category 300 with 301. One 40 px row each, from 0.
struct NavDrop : NavTest {
    std::vector<DropTarget> targets;
    void SetUp() override {
        NavTest::SetUp();
        for (const auto& r : {guild(1, "One"), channel(1, 1), channel(2, 1, "voice", 1), channel(5, 1, "text", 2, 999),
                              channel(100, 1, "category", 0), channel(101, 1, "text", 0, 100),
                              channel(102, 1, "text", 1, 100), channel(200, 1, "category", 1),
                              channel(201, 1, "text", 0, 200), channel(300, 1, "category", 2),
                              channel(301, 1, "voice", 0, 300), channel(900, 2), dm(950, 7)})
            applyRecord(r);
        int top = 0;
        for (int64_t id : {1, 2, 5, 100, 101, 102, 200, 201, 300, 301}) {
            targets.push_back({id, top + 6, top + 40});
            top += 40;
        }
    }
    // Just above the middle of a row (its midpoint is top + 23): the drop lands before it.
    static int above(int row) { return row * 40 + 22; }
    std::string drop(int y, int64_t dragged) {
        auto order = dropChannel(1, targets, y, dragged);
        return order ? channelOrderPkt(1, *order).get("order") : "(nothing)";
    }
};

TEST_F(NavDrop, ChannelGoesBeforeTheTargetAndTakesTheParentAbove) {
    const struct { const char* what; int64_t dragged; int y; const char* order; } cases[] = {
        {"below the last row: appended under the category above", 101, 10000,
         "1:0,2:0,5:0,100:0,102:100,200:0,201:200,300:0,301:300,101:300"},
        {"to the very top", 201, 0, "201:0,1:0,2:0,5:0,100:0,101:100,102:100,200:0,300:0,301:300"},
        {"between two children", 1, above(5), "2:0,5:0,100:0,101:100,1:100,102:100,200:0,201:200,300:0,301:300"},
        {"right under a category header", 2, above(4), "1:0,5:0,100:0,2:100,101:100,102:100,200:0,201:200,300:0,301:300"},
        {"before a category: among the loose channels", 102, above(3),
         "1:0,2:0,5:0,102:0,100:0,101:100,200:0,201:200,300:0,301:300"},
        {"over its own row: the next row is the target", 101, above(4) + 1,
         "1:0,2:0,5:0,100:0,101:100,102:100,200:0,201:200,300:0,301:300"},
        {"into another category", 5, above(8), "1:0,2:0,100:0,101:100,102:100,200:0,201:200,5:200,300:0,301:300"},
    };
    for (const auto& c : cases) EXPECT_EQ(drop(c.y, c.dragged), c.order) << c.what;
}

TEST_F(NavDrop, CategoryMovesAmongCategoriesWithItsChildren) {
    const struct { const char* what; int64_t dragged; int y; const char* order; } cases[] = {
        {"onto another category", 300, above(3), "1:0,2:0,5:0,300:0,301:300,100:0,101:100,102:100,200:0,201:200"},
        {"onto a child of the first category: before the second", 300, above(5),
         "1:0,2:0,5:0,100:0,101:100,102:100,300:0,301:300,200:0,201:200"},
        {"onto a child of the last category: last", 100, above(9),
         "1:0,2:0,5:0,200:0,201:200,300:0,301:300,100:0,101:100,102:100"},
        {"onto its own child: stays", 200, above(7), "1:0,2:0,5:0,100:0,101:100,102:100,200:0,201:200,300:0,301:300"},
        {"below everything: last", 100, 10000, "1:0,2:0,5:0,200:0,201:200,300:0,301:300,100:0,101:100,102:100"},
        {"among the loose channels: first", 300, above(1),
         "1:0,2:0,5:0,300:0,301:300,100:0,101:100,102:100,200:0,201:200"},
    };
    for (const auto& c : cases) EXPECT_EQ(drop(c.y, c.dragged), c.order) << c.what;
}

TEST_F(NavDrop, OnlyTheServersOwnChannelsDrop) {
    EXPECT_EQ(drop(0, 900), "(nothing)");  // another server's
    EXPECT_EQ(drop(0, 950), "(nothing)");  // a DM
    EXPECT_EQ(drop(0, 4242), "(nothing)");
    // A stale row of another server is passed over.
    targets.insert(targets.begin(), {900, 0, 1000});
    EXPECT_EQ(drop(above(3), 101), "1:0,2:0,5:0,101:0,100:0,102:100,200:0,201:200,300:0,301:300");
}

// Server 1 with roles "Admins" (hoisted, 8), "Mods" (hoisted, 5), "Helpers" (10, not hoisted),
// "Ghosts" (hoisted, 1) and a hoisted default role.
struct NavMembers : NavTest {
    void SetUp() override {
        NavTest::SetUp();
        auto role = [](int64_t rid, const char* name, int64_t pos, bool hoist, bool isDefault = false) {
            return with(with(StateTest::role(rid, 1, 0, pos, isDefault), "name", name), "hoist", hoist ? "1" : "0");
        };
        for (const auto& r : {guild(1, "One"), role(2, "Mods", 5, true), role(3, "Admins", 8, true),
                              role(4, "Helpers", 10, false), role(6, "Ghosts", 1, true), role(9, "everyone", 0, true, true)})
            applyRecord(r);
        clientState.me.status = "dnd";
        applyRecord(member(1, kMe));
    }
    void person(int64_t uid, const char* name, const char* status, const char* roles) {
        applyRecord(with(user(uid, name), "status", status));
        applyRecord(member(1, uid, roles));
    }
};

TEST_F(NavMembers, HoistedRolesThenOnlineThenOffline) {
    person(11, "Zed", "online", "2,3");    // the higher hoisted role wins
    person(12, "mia", "idle", "2");
    person(13, "Lou", "dnd", "2,4");       // a higher role that is not hoisted does not count
    person(14, "Carl", "online", "4");
    person(15, "bob", "online", "");
    person(16, "alan", "online", "9");     // the default role makes no group
    person(17, "dave", "offline", "3");
    person(18, "Eve", "invisible", "6");   // Ghosts has nobody shown: no group
    person(19, "Bob", "online", "");       // same name as 15 but for case: by id

    const auto groups = memberGroups(1);
    std::string text;
    for (const auto& g : groups) {
        text += g.name + (g.offline ? "(offline)" : "") + ":";
        for (int64_t uid : g.members) text += " " + std::to_string(uid);
        text += ";";
    }
    EXPECT_EQ(text, "Admins: 11;Mods: 13 12;Online: 16 15 19 14 100;Offline(offline): 17 18;");
    EXPECT_EQ(groups[0].roleId, 3);
    EXPECT_EQ(groups[2].roleId, 0);
    EXPECT_TRUE(memberGroups(2).empty());
    EXPECT_TRUE(memberGroups(0).empty());
}

}  // namespace
