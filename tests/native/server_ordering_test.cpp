// Placing channels (one step, or a whole new order in both of its forms) and roles.
#include "tests/native/community_fixture.h"

namespace {

// Turns an id into the decimal text that packet fields carry.
std::string id(int64_t v) { return std::to_string(v); }

struct Place {
    int64_t parent, pos;
};

// Reads a channel's parent and position from a ready packet; {-1, -1} means the channel is not
// listed.
Place placeOf(const Pkt& ready, int64_t cid) {
    auto* r = findRec(ready, "c", "cid", cid);
    return r ? Place{num(r, "parent"), num(r, "pos")} : Place{-1, -1};
}

}  // namespace

TEST_F(ServerCommunity, ChannelOrderInBothFormsAndMoves) {
    Account ann = account("ann");
    const int64_t gid = createGuild(ann, "Guild");
    // A parent of 0 puts the channel at the top level.
    auto mk = [&](const char* name, const char* type, int64_t parent = 0) {
        return toInt(ok(ann, pkt("channel_create", {{"gid", id(gid)}, {"name", name}, {"type", type},
                                                   {"parent", id(parent)}})).back().get("cid"));
    };
    const int64_t cat = mk("Games", "category");
    const int64_t a = mk("alpha", "text"), b = mk("beta", "text", cat);
    const int64_t general = channelNamed(freshReady("ann"), "general");
    EXPECT_EQ(placeOf(freshReady("ann"), b).parent, cat);

    // Pairs move "alpha" into the category ahead of "beta"; pieces without a parent keep theirs.
    ok(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", id(general) + "," + id(cat) + "," + id(a) + ":" + id(cat) +
                                                                 "," + id(b) + ":" + id(cat)}}));
    Pkt r = freshReady("ann");
    EXPECT_EQ(placeOf(r, a).parent, cat);
    EXPECT_LT(placeOf(r, a).pos, placeOf(r, b).pos);
    EXPECT_EQ(placeOf(r, general).parent, 0);
    // A partial order only reorders; beta stays inside Games.
    ok(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", id(b) + "," + id(a)}}));
    r = freshReady("ann");
    EXPECT_EQ(placeOf(r, b).parent, cat);
    EXPECT_LT(placeOf(r, b).pos, placeOf(r, a).pos);

    // Moving alpha up within Games puts it at position 0.
    auto moved = ok(ann, pkt("channel_move", {{"cid", id(a)}, {"dir", "-1"}}));
    EXPECT_EQ(num(findRec(moved, "sync", "c", "cid", a), "pos"), 0);
    EXPECT_EQ(refused(ann, pkt("channel_move", {{"cid", id(a)}, {"dir", "-1"}})), "That channel is already at the top.");
    // dir accepts only -1 or 1.
    EXPECT_EQ(refused(ann, pkt("channel_move", {{"cid", id(a)}, {"dir", "2"}})), "Move a channel up (-1) or down (1).");

    const std::string badParent = "A channel can only go into a category of this server.";
    // The parent must be a category of this guild: a text channel is refused, and so is a category
    // inside itself.
    EXPECT_EQ(refused(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", id(a) + ":" + id(general)}})), badParent);
    EXPECT_EQ(refused(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", id(cat) + ":" + id(cat)}})), badParent);
    // A repeated id and text that is not an id are both refused with some message.
    EXPECT_NE(refused(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", id(a) + "," + id(a)}})), "");
    EXPECT_NE(refused(ann, pkt("channel_order", {{"gid", id(gid)}, {"order", "abc"}})), "");

    // Deleting the category moves its channels to the top level.
    ok(ann, pkt("channel_delete", {{"cid", id(cat)}}));
    r = freshReady("ann");
    EXPECT_EQ(findRec(r, "c", "cid", cat), nullptr);
    EXPECT_EQ(placeOf(r, a).parent, 0);
    EXPECT_EQ(placeOf(r, b).parent, 0);
}

TEST_F(ServerCommunity, RoleOrderAndMoves) {
    Account ann = account("ann");
    const int64_t gid = createGuild(ann, "Guild");
    auto mk = [&] { return toInt(ok(ann, pkt("role_create", {{"gid", id(gid)}})).back().get("rid")); };
    // Each new role is placed lowest, so a higher pos means a higher role.
    const int64_t r1 = mk(), r2 = mk(), r3 = mk();  // each new role starts lowest
    auto pos = [&](int64_t rid) { return num(findRec(freshReady("ann"), "r", "rid", rid), "pos"); };
    EXPECT_GT(pos(r1), pos(r2));
    EXPECT_GT(pos(r2), pos(r3));

    // role_order lists roles from highest to lowest.
    ok(ann, pkt("role_order", {{"gid", id(gid)}, {"rids", id(r3) + "," + id(r1) + "," + id(r2)}}));
    EXPECT_GT(pos(r3), pos(r1));
    EXPECT_GT(pos(r1), pos(r2));
    // The reply carries a sync with r2's new record.
    auto moved = ok(ann, pkt("role_move", {{"rid", id(r2)}, {"dir", "-1"}}));
    EXPECT_NE(findRec(moved, "sync", "r", "rid", r2), nullptr);
    EXPECT_GT(pos(r2), pos(r1));
    // A partial list is refused.
    EXPECT_EQ(refused(ann, pkt("role_order", {{"gid", id(gid)}, {"rids", id(r1) + "," + id(r2)}})),
              "List every role of the server once.");
    // r3 is already highest, so it cannot move up.
    EXPECT_EQ(refused(ann, pkt("role_move", {{"rid", id(r3)}, {"dir", "-1"}})), "That role can't move further.");
}
