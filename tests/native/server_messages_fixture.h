// Messages against the real server: sending and waiting for the echo, a barrier that makes
// sure everything the server sent an account so far has arrived, and the stored messages.
#pragma once

#include <set>

#include "base/text.h"

#include "tests/native/community_fixture.h"

inline std::string sid(int64_t v) { return std::to_string(v); }

// The packet types a message change goes out as.
inline bool isMessageTraffic(const Pkt& p) {
    return p.type == "msg" || p.type == "msg_update" || p.type == "msg_del" || p.type == "typing";
}

struct ServerMessages : ServerCommunity {
    // No send limit unless a test asks for it.
    void SetUp() override { start({"--limit-messages", "0"}); }

    // Everything the server queued for `a` before this call: a ping is answered after it.
    std::vector<Pkt> settle(Account& a) {
        a.c->send(Pkt("ping"));
        std::vector<Pkt> got;
        for (;;) {
            auto q = a.c->recv(5000);
            if (!q) {
                ADD_FAILURE() << a.name << ": no pong";
                return got;
            }
            if (q->type == "pong") return got;
            got.push_back(*q);
        }
    }

    // Sends and returns the sender's answer: the echo of its message (by author, channel and
    // trimmed text), or the "error" under msg_send.
    Pkt send(Account& a, int64_t cid, const std::string& content,
             std::initializer_list<std::pair<const char*, std::string>> extra = {}) {
        Pkt p = pkt("msg_send", {{"cid", sid(cid)}, {"content", content}});
        for (const auto& [k, v] : extra) p.set(k, v);
        a.c->send(p);
        const std::string text(trimSpace(content));
        for (;;) {
            auto q = a.c->recv(5000);
            if (!q) return Pkt("(nothing)");
            if (q->type == "msg" && q->get("uid") == sid(a.uid) && q->get("cid") == sid(cid) && q->get("content") == text)
                return *q;
            if (q->type == "error" && q->get("ctx") == p.type) return *q;
        }
    }

    // The first packet of `type` for the request's "mid" or "cid" (when it names them), or an
    // "error" under the request, after sending `p`.
    Pkt answer(Account& a, const Pkt& p, const std::string& type) {
        a.c->send(p);
        for (;;) {
            auto q = a.c->recv(5000);
            if (!q) return Pkt("(nothing)");
            const bool same = (p.get("mid").empty() || q->get("mid") == p.get("mid")) &&
                              (p.get("cid").empty() || q->get("cid") == p.get("cid"));
            if ((q->type == type && same) || (q->type == "error" && q->get("ctx") == p.type)) return *q;
        }
    }

    int64_t sent(Account& a, int64_t cid, const std::string& content) {
        Pkt m = send(a, cid, content);
        EXPECT_EQ(m.type, "msg") << m.get("msg");
        return toInt(m.get("mid"));
    }

    // Every page of a channel's history, from the newest back; each page's packet.
    std::vector<Pkt> allPages(Account& a, int64_t cid) {
        std::vector<Pkt> pages;
        int64_t before = 0;
        for (int i = 0; i < 100; ++i) {
            Pkt p = pkt("history", {{"cid", sid(cid)}});
            if (before) p.set("before", sid(before));
            Pkt h = answer(a, p, "history");
            EXPECT_EQ(h.type, "history") << h.get("msg");
            if (h.type != "history") break;
            pages.push_back(h);
            if (h.records.size() > 1) before = toInt(recordGet(h.records[1], "mid"));
            if (h.get("more") != "1") break;
        }
        return pages;
    }

    // Every row of the messages table as text.
    std::string storedMessages() {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2((data() + "/parlenza.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT * FROM messages ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* v = sqlite3_column_text(st, i);
                    out += v ? reinterpret_cast<const char*>(v) : "NULL";
                    out += '|';
                }
                out += '\n';
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }

    // A second signed-in connection of an existing account.
    Account secondConnection(const Account& a) {
        Account b;
        b.name = a.name;
        b.uid = a.uid;
        b.c = greeted();
        b.c->send(loginPkt(a.name, kPassword));
        EXPECT_EQ(nextPkt(*b.c).type, "auth_ok");
        b.ready = nextPkt(*b.c);
        return b;
    }
};
