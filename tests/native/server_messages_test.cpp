// Messages with several accounts at packet level: who receives each change, what is refused
// (with nothing stored or sent), replies and mentions, paging, notices and read marks.
#include "tests/native/server_messages_fixture.h"

namespace {

// The accounts of a server with a public, a private and an announcement channel, and a
// direct conversation between the owner and an outsider.
struct Cast {
    // ann2 is a second connection opened for ann's account, so it shares ann's uid; the rows
    // expect it beside ann, which shows a change reaches every connection of a viewer and not just
    // the one that acted.
    Account ann, ann2, bob, cat, dan, eve;
    // All ids stay 0 until makeCast fills them; dm is the cid of ann's direct conversation with
    // dan, and voice is a channel that must refuse text.
    int64_t gid = 0, general = 0, staff = 0, news = 0, dm = 0, voice = 0;
    // The receiver sets are compared with sets built from the addresses of these same members, so
    // an account is known by its address inside this Cast.
    std::vector<Account*> all() { return {&ann, &ann2, &bob, &cat, &dan, &eve}; }
};

}  // namespace

// Adds to the ServerMessages fixture a shared cast of accounts and a way to find out who of them
// got a given packet.
struct ServerMessageScenes : ServerMessages {
    // ann owns the server; bob holds the role that admits to the private channel "staff";
    // cat and eve are plain members; dan is no member but has a direct conversation with ann.
    void makeCast(Cast& k) {
        k.ann = account("ann");
        k.bob = account("bob");
        k.cat = account("cat");
        k.dan = account("dan");
        k.eve = account("eve");
        // Only bob, cat and eve use the invite; dan never joins, so he can see only the direct
        // conversation.
        k.gid = createGuild(k.ann, "Harbour");
        const std::string code = inviteCode(k.ann, k.gid);
        for (Account* a : {&k.bob, &k.cat, &k.eve}) join(*a, code);
        // The new role's id comes from the last packet of ann's reply to role_create.
        const int64_t rid = toInt(ok(k.ann, pkt("role_create", {{"gid", sid(k.gid)}})).back().get("rid"));
        // With perms "0" the role grants nothing of its own; it matters only because the staff
        // channel names it.
        ok(k.ann, pkt("role_update", {{"rid", sid(rid)}, {"name", "Staff"}, {"perms", "0"}, {"hoist", "0"}}));
        ok(k.ann, pkt("member_roles", {{"gid", sid(k.gid)}, {"uid", sid(k.bob.uid)}, {"rids", sid(rid)}}));
        // Creates a channel of the given type in the guild and returns its cid from the last reply
        // packet.
        auto channel = [&](const char* name, const char* type) {
            return toInt(ok(k.ann, pkt("channel_create", {{"gid", sid(k.gid)}, {"name", name}, {"type", type}}))
                             .back()
                             .get("cid"));
        };
        k.staff = channel("staff", "text");
        // Making staff private and naming the role admits only bob among the members; the rows
        // below show ann, the owner, still sees it.
        ok(k.ann, pkt("channel_update", {{"cid", sid(k.staff)}, {"name", "staff"}, {"priv", "1"}, {"roles", sid(rid)}}));
        k.news = channel("news", "text");
        // "ro" makes news an announcement channel: ann may post there, while cat is refused for
        // lacking Send messages.
        ok(k.ann, pkt("channel_update", {{"cid", sid(k.news)}, {"name", "news"}, {"ro", "1"}}));
        // general is not created here; its cid is looked up by name in a fresh ready packet of
        // ann's.
        k.general = channelNamed(freshReady("ann"), "general");
        k.voice = channel("lounge", "voice");
        // The dm's cid comes from the last packet of the dm_open reply, opened without a call.
        k.dm = toInt(ok(k.ann, pkt("dm_open", {{"uid", sid(k.dan.uid)}, {"call", "0"}})).back().get("cid"));
        // The second connection is opened after all setup, so it is never expected to see setup
        // traffic.
        k.ann2 = secondConnection(k.ann);
        // Drains what setup produced on every connection so later checks see only their own
        // traffic.
        for (Account* a : k.all()) drain(*a, 200);
    }

    // Who of `all` got a packet of `type` for `cid` (and `mid` when not 0), after every
    // account settled; the actor settles first, so its request has been handled.
    std::set<Account*> receivers(Account& actor, std::vector<Account*> all, const std::string& type, int64_t cid,
                                 int64_t mid, int64_t* seenMid = nullptr) {
        // The actor is settled before the others, so its request has been handled before anyone
        // else's packets are collected.
        std::map<Account*, std::vector<Pkt>> got;
        got[&actor] = settle(actor);
        // The loop skips the actor, because its packets were already collected; ann2 counts as a
        // separate account here.
        for (Account* a : all)
            if (a != &actor) got[a] = settle(*a);
        std::set<Account*> out;
        for (auto& [a, pkts] : got)
            for (const Pkt& p : pkts)
                if (p.type == type && p.get("cid") == sid(cid) && (mid == 0 || p.get("mid") == sid(mid))) {
                    out.insert(a);
                    // When several packets match, seenMid keeps the mid of the last one read.
                    if (seenMid) *seenMid = toInt(p.get("mid"));
                }
        return out;
    }
};

// Runs the same send, edit, typing and delete sequence in each kind of channel, checking the exact
// set of receivers.
TEST_F(ServerMessageScenes, EachChangeReachesEveryConnectionOfTheChannelsViewersAndNobodyElse) {
    Cast k;
    makeCast(k);
    struct Row {
        const char* what;
        Account* actor;
        int64_t cid;
        std::set<Account*> viewers;
    };
    auto check = [&](const Row& r) {
        SCOPED_TRACE(r.what);
        std::set<Account*> others;  // viewers who are not the actor's account
        for (Account* a : r.viewers)
            if (a->uid != r.actor->uid) others.insert(a);

        // The send is not awaited here; receivers() settles the actor, then collects every other
        // account's packets.
        r.actor->c->send(pkt("msg_send", {{"cid", sid(r.cid)}, {"content", std::string("hello ") + r.what}}));
        int64_t mid = 0;
        // The new message's mid is taken from its own broadcast, then reused for the edit and the
        // delete.
        EXPECT_EQ(receivers(*r.actor, k.all(), "msg", r.cid, 0, &mid), r.viewers);
        ASSERT_NE(mid, 0);
        r.actor->c->send(pkt("msg_edit", {{"mid", sid(mid)}, {"content", "edited"}}));
        EXPECT_EQ(receivers(*r.actor, k.all(), "msg_update", r.cid, mid), r.viewers);
        r.actor->c->send(pkt("typing", {{"cid", sid(r.cid)}}));
        // Typing goes to the other viewers only: every connection of the actor's account, ann2
        // included when ann types, is left out.
        EXPECT_EQ(receivers(*r.actor, k.all(), "typing", r.cid, 0), others);
        r.actor->c->send(pkt("msg_delete", {{"mid", sid(mid)}}));
        EXPECT_EQ(receivers(*r.actor, k.all(), "msg_del", r.cid, mid), r.viewers);
    };
    // cat and eve are missing from staff, and only ann's two connections and dan see the dm;
    // announcement channels reach every member.
    const Row rows[] = {
        {"public channel", &k.ann, k.general, {&k.ann, &k.ann2, &k.bob, &k.cat, &k.eve}},
        {"private channel", &k.bob, k.staff, {&k.ann, &k.ann2, &k.bob}},
        {"announcement channel", &k.ann, k.news, {&k.ann, &k.ann2, &k.bob, &k.cat, &k.eve}},
        {"direct conversation", &k.dan, k.dm, {&k.ann, &k.ann2, &k.dan}},
    };
    for (const Row& r : rows) check(r);

    // Kicking eve must drop her from general's viewers; settling everyone first keeps the kick's
    // own packets out of the next check.
    ok(k.ann, pkt("kick", {{"gid", sid(k.gid)}, {"uid", sid(k.eve.uid)}}));
    for (Account* a : k.all()) settle(*a);
    // bob acts here, so ann and ann2 are both among the others who get his typing.
    check({"public channel after a kick", &k.bob, k.general, {&k.ann, &k.ann2, &k.bob, &k.cat}});
}

TEST_F(ServerMessageScenes, RefusedRequestsAnswerAnErrorAndStoreAndSendNothing) {
    Cast k;
    makeCast(k);
    // sent() returns the stored message's mid; this message is the one that cat later fails to
    // edit, delete or pin.
    const int64_t annsMessage = sent(k.ann, k.general, "ann's words");
    // A 30 second slowmode: bob's next message counts as his first, so the later "slowmode" case
    // refuses his second.
    ok(k.ann, pkt("channel_update", {{"cid", sid(k.general)}, {"name", "general"}, {"slow", "30"}}));
    sent(k.bob, k.general, "first within the slowmode");
    // A join notice whose author is the joining user, who still may not edit it.
    ok(k.ann, pkt("guild_welcome", {{"gid", sid(k.gid)}, {"jon", "1"}, {"jcid", sid(k.news)}, {"lon", "0"}}));
    Account fay = account("fay");
    join(fay, inviteCode(k.ann, k.gid));
    int64_t notice = 0;
    // The notice is recognised among ann's packets by kind "1".
    for (const Pkt& p : settle(k.ann))
        if (p.type == "msg" && p.get("kind") == "1") notice = toInt(p.get("mid"));
    ASSERT_NE(notice, 0);
    // dan blocks ann, which is why ann's send and typing in their conversation are refused below.
    ok(k.dan, pkt("block", {{"uid", sid(k.ann.uid)}}));
    for (Account* a : k.all()) drain(*a, 200);

    const std::string general = sid(k.general);
    struct Case {
        const char* what;
        Account* who;
        Pkt p;
    };
    const Case cases[] = {
        {"not a member", &k.dan, pkt("msg_send", {{"cid", general}, {"content", "hi"}})},
        {"no Send messages", &k.cat, pkt("msg_send", {{"cid", sid(k.news)}, {"content", "hi"}})},
        {"slowmode", &k.bob, pkt("msg_send", {{"cid", general}, {"content", "second"}})},
        {"blocked conversation", &k.ann, pkt("msg_send", {{"cid", sid(k.dm)}, {"content", "hi"}})},
        {"blocked conversation typing", &k.ann, pkt("typing", {{"cid", sid(k.dm)}})},
        {"a voice channel", &k.ann, pkt("msg_send", {{"cid", sid(k.voice)}, {"content", "hi"}})},
        {"another's message", &k.cat, pkt("msg_edit", {{"mid", sid(annsMessage)}, {"content", "mine"}})},
        {"a notice", &fay, pkt("msg_edit", {{"mid", sid(notice)}, {"content", "mine"}})},
        {"deleting without the right", &k.cat, pkt("msg_delete", {{"mid", sid(annsMessage)}})},
        {"pinning without the right", &k.cat, pkt("pin", {{"mid", sid(annsMessage)}, {"on", "1"}})},
        {"history of a hidden channel", &k.cat, pkt("history", {{"cid", sid(k.staff)}})},
        {"pins of a hidden channel", &k.cat, pkt("pins_get", {{"cid", sid(k.staff)}})},
        {"an unknown message", &k.cat, pkt("msg_delete", {{"mid", sid(annsMessage + 1000000)}})},
        {"typing without Send messages", &k.cat, pkt("typing", {{"cid", sid(k.news)}})},
        {"8001 bytes", &k.ann, pkt("msg_send", {{"cid", general}, {"content", std::string(8001, 'x')}})},
        {"invalid UTF-8", &k.ann, pkt("msg_send", {{"cid", general}, {"content", "caf\xC3\x28"}})},
        {"an overlong form", &k.ann, pkt("msg_send", {{"cid", general}, {"content", "\xC0\xAF"}})},
        {"a NUL byte", &k.ann, pkt("msg_send", {{"cid", general}, {"content", std::string("a\0b", 3)}})},
        {"only white space", &k.ann, pkt("msg_send", {{"cid", general}, {"content", " \r\n\t "}})},
        {"a notice's kind", &k.ann, pkt("msg_send", {{"cid", general}, {"content", "hi"}, {"kind", "1"}})},
        {"an edit of 8001 bytes", &k.ann, pkt("msg_edit", {{"mid", sid(annsMessage)}, {"content", std::string(8001, 'x')}})},
        {"no channel", &k.ann, pkt("msg_send", {{"cid", "abc"}, {"content", "hi"}})},
        {"no message id", &k.ann, pkt("pin", {{"mid", "-4"}, {"on", "1"}})},
        {"a bad before", &k.ann, pkt("history", {{"cid", general}, {"before", "x1"}})},
        {"a hidden channel's read mark", &k.cat, pkt("ack", {{"cid", sid(k.staff)}, {"mid", "1"}})},
    };
    // fay is not part of the cast, so she is added to the accounts that must receive nothing.
    std::vector<Account*> everyone = k.all();
    everyone.push_back(&fay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A snapshot of the stored messages taken before each request; it must be identical
        // afterwards.
        const std::string stored = storedMessages();
        c.who->c->send(c.p);
        bool answered = false;
        for (const Pkt& p : settle(*c.who)) {
            // A case counts as answered only by an error whose ctx names the request's type and
            // whose msg is not empty.
            if (p.type == "error" && p.get("ctx") == c.p.type) answered = !p.get("msg").empty();
            // The requester must get no message traffic and no history or pins page, only the
            // error.
            EXPECT_FALSE(isMessageTraffic(p) || p.type == "history" || p.type == "pins") << p.type;
        }
        EXPECT_TRUE(answered);
        // No account at all, fay included, may receive message traffic because of a refused
        // request.
        for (Account* a : everyone)
            for (const Pkt& p : settle(*a)) EXPECT_FALSE(isMessageTraffic(p)) << a->name << " got " << p.type;
        EXPECT_EQ(storedMessages(), stored);
    }
}

TEST_F(ServerMessageScenes, RepliesMentionsRepeatsAndPins) {
    Cast k;
    makeCast(k);
    // "rc" carries the replied-to text cut to 300 bytes on a character boundary.
    std::string accented = "a";
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    // The leading spaces and trailing newline are trimmed away, so the stored text starts with
    // accented.
    const int64_t original = sent(k.ann, k.general, "  " + accented + "\n");
    Pkt reply = send(k.bob, k.general, "agreed", {{"reply", sid(original)}});
    ASSERT_EQ(reply.type, "msg");
    EXPECT_EQ(reply.get("reply"), sid(original));
    EXPECT_EQ(reply.get("ru"), sid(k.ann.uid));
    // Byte 299 is the first byte of the 150th two-byte character, so a 300-byte cut would split
    // it; the cut falls back to 299 bytes, keeping 149 whole characters.
    EXPECT_EQ(reply.get("rc"), accented.substr(0, 299));
    // "rd" is "0" while the replied-to message still exists.
    EXPECT_EQ(reply.get("rd"), "0");
    const int64_t elsewhere = sent(k.ann, k.news, "announcement");
    // A reply to a message of another channel is stored as no reply at all, as is one with an
    // unparsable id.
    Pkt stray = send(k.bob, k.general, "stray reply", {{"reply", sid(elsewhere)}});
    EXPECT_EQ(stray.get("reply"), "0");
    EXPECT_EQ(send(k.bob, k.general, "junk reply", {{"reply", "12x"}}).get("reply"), "0");

    // Deleting the original leaves the reply saying so; the original is listed nowhere.
    EXPECT_EQ(answer(k.ann, pkt("pin", {{"mid", sid(original)}, {"on", "1"}}), "msg_update").get("pin"), "1");
    k.ann.c->send(pkt("msg_delete", {{"mid", sid(original)}}));
    settle(k.ann);
    Pkt page = answer(k.cat, pkt("history", {{"cid", sid(k.general)}}), "history");
    bool sawReply = false;
    // Records start at index 1 because the first record of a page is not a message.
    for (size_t i = 1; i < page.records.size(); ++i) {
        EXPECT_NE(recordGet(page.records[i], "mid"), sid(original));
        if (recordGet(page.records[i], "mid") == reply.get("mid")) {
            sawReply = true;
            // A reply whose original is gone shows rd "1" and no longer names the original's
            // author.
            EXPECT_EQ(recordGet(page.records[i], "rd"), "1");
            EXPECT_EQ(recordGet(page.records[i], "ru"), "0");
        }
    }
    EXPECT_TRUE(sawReply);
    // One record, the leading one, means general has no pins left.
    EXPECT_EQ(answer(k.ann, pkt("pins_get", {{"cid", sid(k.general)}}), "pins").records.size(), 1u);

    // "@everyone" counts only from someone who may mention everyone.
    EXPECT_EQ(send(k.ann, k.general, "@everyone look").get("ev"), "1");
    EXPECT_EQ(send(k.bob, k.general, "@everyone look").get("ev"), "0");

    // Exactly 8000 bytes pass; white space around them is not counted.
    EXPECT_EQ(send(k.bob, k.general, " " + std::string(8000, 'y') + " ").get("content"), std::string(8000, 'y'));

    // The same nonce again stores and broadcasts nothing: the sender gets the message again.
    for (Account* a : k.all()) settle(*a);
    Pkt first = send(k.bob, k.general, "once", {{"nonce", "1765659000123"}});
    // Resending with the same nonce answers with the first message's mid and broadcasts nothing
    // new.
    Pkt again = send(k.bob, k.general, "once", {{"nonce", "1765659000123"}});
    EXPECT_EQ(again.type, "msg");
    EXPECT_EQ(again.get("mid"), first.get("mid"));
    int copies = 0;
    // cat gets the message once, although bob sent it twice.
    for (const Pkt& p : settle(k.cat)) copies += p.type == "msg" && p.get("content") == "once";
    EXPECT_EQ(copies, 1);
    // A different nonce makes a new message.
    EXPECT_NE(send(k.bob, k.general, "once", {{"nonce", "1765659000124"}}).get("mid"), first.get("mid"));

    // Pins: Manage messages in a server, either side in a conversation; 50 per channel.
    const int64_t dmMessage = sent(k.ann, k.dm, "pin me");
    // dan is not in the guild but may pin in his own conversation, since either side of one may
    // pin.
    Pkt pinned = answer(k.dan, pkt("pin", {{"mid", sid(dmMessage)}, {"on", "1"}}), "msg_update");
    EXPECT_EQ(pinned.get("pin"), "1");
    EXPECT_EQ(pinned.get("content"), "pin me");
    // news starts with no pins, so these 50 fill its limit.
    for (int i = 0; i < 50; ++i) {
        const int64_t mid = sent(k.ann, k.news, "news " + std::to_string(i));
        ASSERT_EQ(answer(k.ann, pkt("pin", {{"mid", sid(mid)}, {"on", "1"}}), "msg_update").get("pin"), "1");
    }
    const int64_t extra = sent(k.ann, k.news, "one too many");
    // The 51st pin is refused with an error.
    EXPECT_EQ(answer(k.ann, pkt("pin", {{"mid", sid(extra)}, {"on", "1"}}), "msg_update").type, "error");
    Pkt pins = answer(k.bob, pkt("pins_get", {{"cid", sid(k.news)}}), "pins");
    // 51 records are the leading record plus the 50 pins.
    ASSERT_EQ(pins.records.size(), 51u);
    EXPECT_EQ(pins.get("cid"), sid(k.news));
    // The pins come oldest first, so "news 0" is the first message record.
    EXPECT_EQ(recordGet(pins.records[1], "content"), "news 0");
}

TEST_F(ServerMessages, HundredTwentyMessagesPageBackOnceEachInOrder) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Harbour");
    join(bob, inviteCode(ann, gid));
    const int64_t general = channelNamed(freshReady("ann"), "general");
    std::vector<int64_t> ids;
    // Messages are numbered 1 to 120, so content tells a message's position.
    for (int i = 0; i < 120; ++i) ids.push_back(sent(ann, general, "message " + std::to_string(i + 1)));
    // Message ids grow with sending order, which the comparison with seen below relies on.
    ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // bob's copies of the 120 messages are drained so that only his own request's answers remain.
    drain(bob, 300);

    // The authors' records come before the first page.
    bob.c->send(pkt("history", {{"cid", sid(general)}}));
    bool authorFirst = false;
    for (;;) {
        // Each wait is at most 5000 ms; a missing history reply fails here instead of hanging.
        auto q = bob.c->recv(5000);
        ASSERT_TRUE(q);
        // A sync carrying ann's user record must arrive before the history page that shows her
        // messages.
        if (q->type == "sync" && findRec(*q, "u", "uid", ann.uid)) authorFirst = true;
        if (q->type == "history") break;
    }
    EXPECT_TRUE(authorFirst);

    // allPages is called for general after the first page's answer has been read.
    const auto pages = allPages(bob, general);
    ASSERT_EQ(pages.size(), 3u);
    std::vector<int64_t> seen;
    // Pages run newest first: 71 to 120, then 21 to 70, then 1 to 20, and only the last says there
    // is no more.
    const char* more[] = {"1", "1", "0"};
    const size_t sizes[] = {50, 50, 20};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].get("cid"), sid(general));
        EXPECT_EQ(pages[i].get("more"), more[i]);
        EXPECT_EQ(pages[i].records.size() - 1, sizes[i]);
        std::vector<int64_t> page;
        for (size_t r = 1; r < pages[i].records.size(); ++r) page.push_back(toInt(recordGet(pages[i].records[r], "mid")));
        // Each page is oldest first inside, so putting every later, older page in front rebuilds
        // the ascending order 1 to 120.
        seen.insert(seen.begin(), page.begin(), page.end());
    }
    EXPECT_EQ(seen, ids);
    EXPECT_EQ(recordGet(pages[0].records.back(), "content"), "message 120");
    EXPECT_EQ(recordGet(pages[2].records[1], "content"), "message 1");

    // Deleting the channel takes its messages along; the server goes with the rest.
    EXPECT_NE(storedMessages(), "");
    // general held every stored message, so deleting it must leave nothing stored.
    ok(ann, pkt("channel_delete", {{"cid", sid(general)}}));
    EXPECT_EQ(storedMessages(), "");
    const int64_t other = toInt(ok(ann, pkt("channel_create", {{"gid", sid(gid)}, {"name", "b"}, {"type", "text"}}))
                                    .back()
                                    .get("cid"));
    // A message in a new channel is removed when the whole guild is deleted.
    sent(ann, other, "last words");
    ok(ann, pkt("guild_delete", {{"gid", sid(gid)}}));
    EXPECT_EQ(storedMessages(), "");
}

TEST_F(ServerMessages, JoinAndLeaveNoticesFillTheirTemplates) {
    Account ann = account("ann"), bob = account("bob"), cat = account("cat"), dan = account("dan");
    const int64_t gid = createGuild(ann, "Harbour");
    const int64_t general = channelNamed(freshReady("ann"), "general");
    const std::string code = inviteCode(ann, gid);
    // Sets both join and leave notices to general; the leave text is always empty, so leaves use
    // the built-in wording.
    auto welcome = [&](const std::string& jmsg) {
        ok(ann, pkt("guild_welcome", {{"gid", sid(gid)}, {"jon", "1"}, {"jcid", sid(general)}, {"jmsg", jmsg},
                                      {"lon", "1"}, {"lcid", sid(general)}, {"lmsg", ""}}));
    };
    // The notice a watching connection of ann's sees next: kind, author and text.
    Account watcher = secondConnection(ann);
    // Returns kind, author uid and content of the first message in general that the watcher got,
    // or "(none)".
    auto notice = [&]() {
        for (const Pkt& p : settle(watcher))
            if (p.type == "msg" && p.get("cid") == sid(general))
                return p.get("kind") + " " + p.get("uid") + " " + p.get("content");
        return std::string("(none)");
    };
    // {user} is filled at both places, {server} with the guild name and {count} with the member
    // count, 2 for ann and bob; the unknown {nothing} is left as it is.
    welcome("{user}! {server} has {count} now, {user}. {nothing}");
    join(bob, code);
    EXPECT_EQ(notice(), "1 " + sid(bob.uid) + " bob! Harbour has 2 now, bob. {nothing}");
    // An empty join template falls back to the built-in welcome, in which cat is member number 3.
    welcome("");
    join(cat, code);
    EXPECT_EQ(notice(), "1 " + sid(cat.uid) + " Welcome cat to Harbour! You're member #3.");
    join(dan, code);
    // dan's join notice is read and discarded so the next notice is bob's leave.
    notice();
    ok(bob, pkt("guild_leave", {{"gid", sid(gid)}}));
    // Leaves are kind "2" and written as by the member who left.
    EXPECT_EQ(notice(), "2 " + sid(bob.uid) + " bob left the server.");
    ok(ann, pkt("kick", {{"gid", sid(gid)}, {"uid", sid(cat.uid)}}));
    // A kick and a ban post the same leave notice as leaving by oneself.
    EXPECT_EQ(notice(), "2 " + sid(cat.uid) + " cat left the server.");
    ok(ann, pkt("ban", {{"gid", sid(gid)}, {"uid", sid(dan.uid)}, {"reason", ""}}));
    EXPECT_EQ(notice(), "2 " + sid(dan.uid) + " dan left the server.");
    // Switched off, nothing is posted.
    ok(ann, pkt("guild_welcome", {{"gid", sid(gid)}, {"jon", "0"}, {"lon", "0"}}));
    join(bob, code);
    EXPECT_EQ(notice(), "(none)");
}

TEST_F(ServerMessages, ReadMarksMoveForwardOnlyAndSurviveAReconnect) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Harbour");
    join(bob, inviteCode(ann, gid));
    const int64_t general = channelNamed(freshReady("ann"), "general");
    const int64_t m1 = sent(ann, general, "one"), m2 = sent(ann, general, "two"), m3 = sent(ann, general, "three");
    // bob2 is where the read mark must appear, since bob's own connection sent it.
    Account bob2 = secondConnection(bob);
    drain(bob, 200);
    // The read mark bob's other connection is told of, or -1 when it is told nothing.
    auto ackTo = [&](int64_t mid) {
        bob.c->send(pkt("ack", {{"cid", sid(general)}, {"mid", sid(mid)}}));
        // The ack must never be refused, even when it is lower than the current mark.
        for (const Pkt& p : settle(bob)) EXPECT_NE(p.type, "error") << p.get("msg");
        std::vector<Pkt> got = settle(bob2);
        return num(findRec(got, "sync", "c", "cid", general), "ack");
    };
    EXPECT_EQ(ackTo(m2), m2);
    EXPECT_EQ(ackTo(m1), -1);  // never lowered
    EXPECT_EQ(ackTo(m3 + 1000), m3);  // clamped to the newest message
    // A fresh connection of bob's learns both the stored mark and the channel's newest message,
    // here both m3.
    const Pkt ready = freshReady("bob");
    EXPECT_EQ(num(findRec(ready, "c", "cid", general), "ack"), m3);
    EXPECT_EQ(num(findRec(ready, "c", "cid", general), "last"), m3);
}

// The export lists the account's own messages (and no one else's).
TEST_F(ServerMessages, DataExportIncludesTheAccountsMessages) {
    Account ann = account("ann"), bob = account("bob");
    const int64_t gid = createGuild(ann, "Harbour");
    join(bob, inviteCode(ann, gid));
    const int64_t general = channelNamed(freshReady("ann"), "general");
    sent(ann, general, "first line\nsecond line");
    sent(bob, general, "bob's words");
    // The export is asked for with the account's password and an empty code.
    auto got = request(ann, pkt("export", {{"password", kPassword}, {"code", ""}}), "", "export_data");
    const std::string text = got.back().get("text");
    // Lines end with CRLF, and the second line of a message is indented like the first under its
    // channel heading.
    EXPECT_NE(text.find("#general in Harbour:\r\n      first line\r\n      second line"), std::string::npos) << text;
    // bob's message in the same channel is not part of ann's export.
    EXPECT_EQ(text.find("bob's words"), std::string::npos);
}

struct ServerMessageLimit : ServerMessages {
    // SetUp only calls start(), unlike the messages fixture it derives from.
    void SetUp() override { start(); }  // the default send limit: 10 per 5 seconds
};

TEST_F(ServerMessageLimit, AnAccountSendingTooFastIsRefused) {
    Account ann = account("ann");
    createGuild(ann, "Harbour");
    const int64_t general = channelNamed(freshReady("ann"), "general");
    // All 14 are sent at once without waiting for replies.
    for (int i = 0; i < 14; ++i) ann.c->send(pkt("msg_send", {{"cid", sid(general)}, {"content", "m"}}));
    int sentCount = 0, refused = 0;
    for (const Pkt& p : settle(ann)) {
        sentCount += p.type == "msg";
        refused += p.type == "error" && p.get("ctx") == "msg_send";
    }
    EXPECT_GE(sentCount, 10);
    EXPECT_GE(refused, 1);
    // Every send is answered exactly once, by its message or by an error.
    EXPECT_EQ(sentCount + refused, 14);
}
