// A member who stops reading while a channel is busy: the server closes that connection once
// its queue passes the bound, and until then it drops nothing from it; the readers get every
// message in order meanwhile.
#include "server/server.h"
#include "tests/native/server_messages_fixture.h"

TEST_F(ServerMessages, AMemberWhoStopsReadingIsClosedWithoutGapsWhileOthersGetEverything) {
    Account ann = account("ann"), bob = account("bob"), cat = account("cat");
    const int64_t gid = createGuild(ann, "Busy");
    const std::string code = inviteCode(ann, gid);
    join(bob, code);
    join(cat, code);
    const int64_t general = channelNamed(freshReady("ann"), "general");
    for (Account* a : {&ann, &bob, &cat}) settle(*a);

    // From here cat reads nothing. Messages of the largest size, numbered, sent in small
    // batches that ann's echoes and bob's copies must complete before the next.
    const std::string filler(7980, 'x');
    auto content = [&](int i) { return "m" + std::to_string(i) + " " + filler; };
    auto number = [](const Pkt& p) { return std::atoi(p.get("content").c_str() + 1); };
    const int total = int((kOutHardCap + (24u << 20)) / filler.size());  // the bound and the socket buffers
    int nextAnn = 0, nextBob = 0;
    for (int sent = 0; sent < total;) {
        for (int k = 0; k < 16 && sent < total; ++k, ++sent)
            ASSERT_TRUE(ann.c->send(pkt("msg_send", {{"cid", sid(general)}, {"content", content(sent)}})));
        for (auto [a, next] : {std::pair{&ann, &nextAnn}, std::pair{&bob, &nextBob}})
            while (*next < sent) {
                auto p = a->c->recv(30000);
                ASSERT_TRUE(p) << a->name << " stopped receiving at message " << *next;
                if (p->type != "msg") continue;
                ASSERT_EQ(number(*p), *next) << a->name << " got a message out of order";
                ++*next;
            }
    }

    // cat got an unbroken run of the first messages, then the end of its connection.
    int nextCat = 0;
    bool ended = false;
    while (!ended) {
        auto p = cat.c->recv(10000);
        if (!p) {
            ended = true;
            break;
        }
        if (p->type != "msg") continue;
        ASSERT_EQ(number(*p), nextCat) << "cat's messages have a gap";
        ++nextCat;
    }
    EXPECT_GT(nextCat, 0);
    EXPECT_LT(nextCat, total) << "cat's connection was never closed";
    EXPECT_NE(server.log().find("not reading its output"), std::string::npos);

    // The others are still served.
    EXPECT_GT(sent(bob, general, "still here"), 0);
    auto seen = ann.c->recv(10000);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->get("content"), "still here");
}
