// Sent messages survive the server being killed: 500 sends while the real server is killed
// with SIGKILL at random moments and started again on the same data. Whatever was not echoed
// is sent again with its nonce. Every message whose "msg" came back is in the history exactly
// once, with the id the echo gave it.
#include <csignal>
#include <random>
#include <thread>

#include "tests/native/server_messages_fixture.h"

namespace {

constexpr int kMessages = 500;
constexpr int kKills = 8;

}  // namespace

TEST_F(ServerMessages, EveryEchoedMessageSurvivesKillsExactlyOnce) {
    Account ann = account("ann");
    createGuild(ann, "Harbour");
    const int64_t general = channelNamed(freshReady("ann"), "general");
    const std::vector<std::string> args = {"--captcha", "off", "--limit-signin", "0", "--limit-account", "0",
                                           "--limit-messages", "0"};
    std::mt19937 rng(std::random_device{}());
    const int64_t nonceBase = 1765000000000;
    std::map<int, int64_t> echoed;  // message number → id from its echo
    int next = 0, kills = 0, cutShort = 0;  // kills that left sent messages without an echo
    std::unique_ptr<TlsClient> c = std::move(ann.c);
    // Reads what arrives until `n` messages are echoed or the connection ends; false on end.
    auto read = [&](size_t n, int timeoutMs) {
        while (echoed.size() < n) {
            auto q = c->recv(timeoutMs);
            if (!q) return false;
            if (q->type == "msg" && q->get("cid") == sid(general)) {
                const int number = std::stoi(q->get("content").substr(1));
                auto [it, fresh] = echoed.emplace(number, toInt(q->get("mid")));
                EXPECT_TRUE(fresh || it->second == toInt(q->get("mid"))) << "message " << number << " got two ids";
            }
        }
        return true;
    };
    while (int(echoed.size()) < kMessages) {
        // Everything sent but not echoed goes again with its nonce, then a burst of new ones.
        const int burst = std::uniform_int_distribution<int>(10, 50)(rng);
        const int until = std::min(kMessages, next + burst);
        for (int i = 0; i < until; ++i)
            if (!echoed.count(i))
                c->send(pkt("msg_send", {{"cid", sid(general)}, {"content", "m" + std::to_string(i)},
                                         {"nonce", std::to_string(nonceBase + i)}}));
        next = until;
        if (kills < kKills) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
            ::kill(server.pid, SIGKILL);
            ++kills;
            read(size_t(kMessages), 2000);  // whatever got out before the kill
            cutShort += int(echoed.size()) < next;
            server.stop();
            ASSERT_TRUE(server.start(data(), args)) << server.log();
            c = greeted();
            c->send(loginPkt("ann", kPassword));
            ASSERT_EQ(nextPkt(*c).type, "auth_ok");
            ASSERT_EQ(nextPkt(*c).type, "ready");
        } else {
            ASSERT_TRUE(read(size_t(next), 10000)) << "the connection ended";
        }
    }
    EXPECT_EQ(kills, kKills);
    RecordProperty("kills_with_sends_in_flight", cutShort);

    std::map<int, int> copies;
    std::map<int, int64_t> stored;
    Account reader;
    reader.c = std::move(c);
    for (const Pkt& page : allPages(reader, general))
        for (size_t r = 1; r < page.records.size(); ++r) {
            const int number = std::stoi(recordGet(page.records[r], "content").substr(1));
            ++copies[number];
            stored[number] = toInt(recordGet(page.records[r], "mid"));
        }
    ASSERT_EQ(int(echoed.size()), kMessages);
    for (const auto& [number, mid] : echoed) {
        EXPECT_EQ(copies[number], 1) << "message " << number;
        EXPECT_EQ(stored[number], mid) << "message " << number;
    }
    EXPECT_EQ(copies.size(), echoed.size());
}
