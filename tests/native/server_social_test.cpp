// Friends and blocking, direct messages, presence across sessions, profiles and badges.
#include "tests/native/community_fixture.h"

namespace {

// Packet fields are strings, so uids and gids are turned into decimal text before they go into
// pkt.
std::string id(int64_t v) { return std::to_string(v); }

// Reads until `uid`'s user record shows `status` (up to 5 s); the last status seen.
std::string waitStatus(Account& viewer, int64_t uid, const std::string& status) {
    // Gives up after 5 seconds. It then returns whatever status it saw last, which may be empty,
    // so a failed EXPECT_EQ shows what actually arrived.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string last;
    // Stops as soon as the wanted status is seen. Packets without a "u" record for this uid leave
    // last unchanged.
    while (last != status && std::chrono::steady_clock::now() < end)
        if (auto q = viewer.c->recv(200))
            if (auto* r = findRec(*q, "u", "uid", uid)) last = recordGet(*r, "status");
    return last;
}

}  // namespace

// ann asks bob to be friends and bob accepts. They open a direct conversation, then bob blocks ann
// and later unblocks her. Each step is checked both from live pushes and from a fresh sign-in.
TEST_F(ServerCommunity, FriendsBlockingAndDirectMessages) {
    Account ann = account("ann"), bob = account("bob");
    // The name has spaces around it and is in capitals, yet the request reaches bob.uid. So the
    // server trims the name and matches it without regard to case.
    auto sent = ok(ann, pkt("friend_add", {{"username", " BOB "}}));
    EXPECT_EQ(recordGet(*findRec(sent, "sync", "f", "uid", bob.uid), "state"), "outgoing");
    EXPECT_NE(findRec(sent, "sync", "u", "uid", bob.uid), nullptr);
    std::vector<Pkt> bobSeen;
    auto* incoming = waitFor(bob, bobSeen, "sync", "f", "uid", ann.uid);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(recordGet(*incoming, "state"), "incoming");
    // Repeating the request is refused. ann also cannot accept her own outgoing request, because
    // the pending request is from her and not from bob.
    EXPECT_EQ(refused(ann, pkt("friend_add", {{"username", "bob"}})), "You already sent this user a friend request.");
    EXPECT_EQ(refused(ann, pkt("friend_accept", {{"uid", id(bob.uid)}})), "There's no friend request from this user.");

    ok(bob, pkt("friend_accept", {{"uid", id(ann.uid)}}));
    std::vector<Pkt> annSeen;
    auto* now = waitFor(ann, annSeen, "sync", "f", "uid", bob.uid);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(recordGet(*now, "state"), "friend");
    // A new sign-in's ready packet still shows the friendship, so the state is stored by the
    // server and is not only pushed to live connections.
    EXPECT_EQ(recordGet(*findRec(freshReady("bob"), "f", "uid", ann.uid), "state"), "friend");

    // Opening a conversation twice gives the same channel; both sides get it first.
    auto dm = ok(ann, pkt("dm_open", {{"uid", id(bob.uid)}, {"call", "1"}}));
    // The reply's last packet carries the channel id and echoes the call flag that was sent.
    const int64_t cid = toInt(dm.back().get("cid"));
    EXPECT_EQ(dm.back().get("call"), "1");
    auto* rec = findRec(dm, "sync", "c", "cid", cid);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(recordGet(*rec, "type"), "dm");
    EXPECT_EQ(num(rec, "peer"), bob.uid);
    // Empties the vector before reuse, so packets kept from the friend-request wait are dropped.
    bobSeen.clear();
    auto* bobDm = waitFor(bob, bobSeen, "sync", "c", "cid", cid);
    ASSERT_NE(bobDm, nullptr);
    EXPECT_EQ(num(bobDm, "peer"), ann.uid);
    // The second open uses call "0" but must return the same cid. Opening a conversation again
    // never makes a second channel.
    auto again = ok(ann, pkt("dm_open", {{"uid", id(bob.uid)}, {"call", "0"}}));
    EXPECT_EQ(toInt(again.back().get("cid")), cid);
    EXPECT_EQ(num(findRec(freshReady("bob"), "c", "cid", cid), "peer"), ann.uid);

    // Blocking: the blocker sees "blocked", the other side loses the friendship and can
    // neither ask again nor open a conversation.
    auto blocked = ok(bob, pkt("block", {{"uid", id(ann.uid)}}));
    // Only the blocker gets a "blocked" record. The blocked side gets a "remove" for the
    // friendship instead.
    EXPECT_EQ(recordGet(*findRec(blocked, "sync", "f", "uid", ann.uid), "state"), "blocked");
    annSeen.clear();
    EXPECT_NE(waitFor(ann, annSeen, "remove", "f", "uid", bob.uid), nullptr);
    EXPECT_EQ(refused(ann, pkt("friend_add", {{"username", "bob"}})), "You can't send this user a friend request.");
    EXPECT_EQ(refused(ann, pkt("dm_open", {{"uid", id(bob.uid)}, {"call", "0"}})), "You can't message this user.");
    EXPECT_EQ(refused(bob, pkt("friend_add", {{"username", "ann"}})), "You blocked this user. Unblock them first.");
    // The blocked user's fresh sign-in has no friend record at all for the blocker.
    EXPECT_EQ(findRec(freshReady("ann"), "f", "uid", bob.uid), nullptr);

    // Unblocking removes the block and nothing else comes back.
    auto unblocked = ok(bob, pkt("friend_remove", {{"uid", id(ann.uid)}}));
    // friend_remove on a blocked user takes the block away. ann's new request succeeding shows
    // that the block is gone.
    EXPECT_NE(findRec(unblocked, "remove", "f", "uid", ann.uid), nullptr);
    ok(ann, pkt("friend_add", {{"username", "bob"}}));
}

// Presence set by one connection reaches a friend. Invisible is shown to others as offline with no
// custom text, while the setter's own record keeps the real values. A closed last connection turns
// into offline.
TEST_F(ServerCommunity, PresenceIsKeptAndInvisibleLooksOffline) {
    Account ann = account("ann"), bob = account("bob");
    ok(ann, pkt("friend_add", {{"username", "bob"}}));
    ok(bob, pkt("friend_accept", {{"uid", id(ann.uid)}}));
    // Discards the friendship pushes, so the waits below see only presence updates.
    drain(ann);
    drain(bob);

    ann.c->send(pkt("presence", {{"status", "dnd"}, {"custom", "  in a meeting "}}));
    std::vector<Pkt> bobSeen;
    auto* u = waitFor(bob, bobSeen, "sync", "u", "uid", ann.uid);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recordGet(*u, "status"), "dnd");
    EXPECT_EQ(recordGet(*u, "custom"), "in a meeting");

    ann.c->send(pkt("presence", {{"status", "invisible"}, {"custom", "hidden"}}));
    bobSeen.clear();
    u = waitFor(bob, bobSeen, "sync", "u", "uid", ann.uid);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recordGet(*u, "status"), "offline");
    EXPECT_EQ(recordGet(*u, "custom"), "");
    // Remembered for the next session; the own record keeps the real choice.
    Pkt own = freshReady("ann");
    // The first record of a ready packet is the user's own record.
    EXPECT_EQ(recordGet(own.records[0], "status"), "invisible");
    EXPECT_EQ(recordGet(own.records[0], "custom"), "hidden");
    EXPECT_EQ(recordGet(*findRec(freshReady("bob"), "u", "uid", ann.uid), "status"), "offline");

    // Online again, then every connection gone: offline for the others.
    ann.c->send(pkt("presence", {{"status", "online"}, {"custom", ""}}));
    EXPECT_EQ(waitStatus(bob, ann.uid, "online"), "online");
    drain(bob, 1500);  // the fresh sign-ins above come and go
    // ann's fresh sign-in sessions have already gone, so this closes her last connection.
    ann.c->close();
    EXPECT_EQ(waitStatus(bob, ann.uid, "offline"), "offline");

    // "away" is not one of the accepted statuses.
    EXPECT_EQ(refused(bob, pkt("presence", {{"status", "away"}})), "Choose online, idle, do not disturb or invisible.");
    // 129 bytes is one past the 128-byte limit.
    EXPECT_EQ(refused(bob, pkt("presence", {{"status", "idle"}, {"custom", std::string(129, 'x')}})),
              "The custom status can be up to 128 bytes.");
}

// A shared guild makes bob see ann's profile changes and gives a "mutual" guild on her card. The
// test then checks the limits of profile fields and pictures, and which badges show.
TEST_F(ServerCommunity, ProfilesPicturesAndBadges) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Shared");
    // The invite code is produced by calling the lambda at once and is passed to join.
    join(bob, [&] { return inviteCode(ann, gid); }());
    drain(ann);
    drain(bob);

    auto saved = ok(ann, pkt("profile", {{"display", "Ann B."}, {"pronouns", "she/her"}, {"bio", "line one\nline two"},
                                         {"banner", "4"}, {"bcolor", "255"}}));
    EXPECT_EQ(saved.back().get("bio"), "line one\nline two");
    EXPECT_EQ(saved.back().get("banner"), "4");
    // The bcolor field is sent back as the numeric key "bcol" of the user record.
    EXPECT_EQ(num(findRec(saved, "sync", "u", "uid", ann.uid), "bcol"), 255);
    std::vector<Pkt> bobSeen;
    auto* u = waitFor(bob, bobSeen, "sync", "u", "uid", ann.uid);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recordGet(*u, "display"), "Ann B.");
    EXPECT_EQ(u->count("earned"), 0u);  // own-record keys stay private

    // Passing gid lets the card list that guild under "mutual".
    auto card = request(bob, pkt("profile_get", {{"uid", id(ann.uid)}, {"gid", id(gid)}}), "", "profile");
    const Pkt& prof = card.back();
    EXPECT_EQ(prof.get("name"), "ann");
    EXPECT_EQ(prof.get("pronouns"), "she/her");
    EXPECT_EQ(prof.get("banner"), "4");
    EXPECT_EQ(prof.get("mutual"), id(gid));

    // No custom colour: the key is left out, never sent empty.
    auto cleared = ok(ann, pkt("profile", {{"display", ""}, {"banner", "0"}, {"bcolor", "-1"}}));
    EXPECT_EQ(findRec(cleared, "sync", "u", "uid", ann.uid)->count("bcol"), 0u);
    // 191 characters is one over the 190 limit.
    EXPECT_EQ(refused(ann, pkt("profile", {{"bio", std::string(191, 'b')}})), "The bio can be up to 190 characters.");
    EXPECT_EQ(refused(ann, pkt("profile", {{"banner", "12"}})), "That banner isn't valid.");
    // A control byte inside the display name is refused with the display name message, even though
    // the text is only four characters long.
    EXPECT_EQ(refused(ann, pkt("profile", {{"display", std::string("bad\x01")}})),
              "The display name can be up to 32 characters.");

    // Pictures must be uploads (the upload tests set them); an invented id is refused.
    EXPECT_EQ(refused(ann, pkt("set_avatar", {{"fid", "77"}})), "That picture isn't a file on this server.");
    // An empty fid removes the picture, and the avatar field comes back empty.
    auto removed = ok(ann, pkt("set_avatar", {{"fid", ""}}));
    EXPECT_EQ(recordGet(*findRec(removed, "sync", "u", "uid", ann.uid), "avatar"), "");
    // A set_avatar packet with no fid key is refused, unlike an empty fid.
    EXPECT_NE(refused(ann, Pkt("set_avatar")), "");  // the key must be there
    EXPECT_NE(refused(ann, pkt("set_banner_img", {{"fid", "78"}})), "");

    // Badges: only earned and not hidden ones show; others never see the hidden set.
    dbExec("UPDATE users SET earned = 3 WHERE name = 'ann'");
    auto badges = ok(ann, pkt("badges_set", {{"hidden", "1"}}));
    auto* mine = findRec(badges, "sync", "u", "uid", ann.uid);
    // Earned 3 with hidden 1 leaves 3 without bit 1, which is 2 shown. The own record also carries
    // earned and bh.
    EXPECT_EQ(num(mine, "badges"), 2);
    EXPECT_EQ(num(mine, "earned"), 3);
    EXPECT_EQ(num(mine, "bh"), 1);
    bobSeen.clear();
    drain(bob);
    // Another user's fresh sign-in sees only the shown set, 2.
    EXPECT_EQ(num(findRec(freshReady("bob"), "u", "uid", ann.uid), "badges"), 2);
    // Hiding value 4 is refused, while value 1 was accepted above.
    EXPECT_EQ(refused(ann, pkt("badges_set", {{"hidden", "4"}})), "Those badges don't exist.");
}
