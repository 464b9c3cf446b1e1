// Several signed-in accounts against the real server, with helpers to send a request and
// collect what arrives up to its answer, to find entity records, to take a fresh "ready",
// and to snapshot the community tables of the database.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "tests/native/accounts_fixture.h"

struct Account {
    std::unique_ptr<TlsClient> c;
    int64_t uid = 0;
    std::string name;
    Pkt ready;
};

// The first record of kind `k` whose `key` is `id`; null when there is none.
inline const Pkt::Record* findRec(const Pkt& p, const std::string& k, const std::string& key, int64_t id) {
    for (const auto& r : p.records)
        if (recordGet(r, "k") == k && recordGet(r, key) == std::to_string(id)) return &r;
    return nullptr;
}

inline const Pkt::Record* findRec(const std::vector<Pkt>& ps, const std::string& type, const std::string& k,
                                  const std::string& key, int64_t id) {
    for (const Pkt& p : ps)
        if (p.type == type)
            if (auto* r = findRec(p, k, key, id)) return r;
    return nullptr;
}

inline int64_t num(const Pkt::Record* r, const char* key) { return r ? toInt(recordGet(*r, key)) : -1; }

struct ServerCommunity : ServerAccounts {
    void SetUp() override { start(); }

    Account account(const std::string& name) {
        Account a;
        a.name = name;
        a.c = greeted();
        a.c->send(registerPkt(name, name + "@example.org", kPassword));
        Pkt nv = nextPkt(*a.c);
        EXPECT_EQ(nv.type, "need_verify") << nv.get("msg");
        a.c->send(pkt("verify_email", {{"ticket", nv.get("ticket")}, {"code", codeIn(mail.next(name + "@example.org"))}}));
        Pkt ok = nextPkt(*a.c);
        EXPECT_EQ(ok.type, "auth_ok") << ok.get("msg");
        a.uid = toInt(ok.get("uid"));
        a.ready = nextPkt(*a.c);
        EXPECT_EQ(a.ready.type, "ready");
        return a;
    }

    // Sends `p` and returns every packet up to and including the "ok" or "error" whose ctx
    // is `ctx` (the request type by default), or up to the first packet of type `until`.
    std::vector<Pkt> request(Account& a, const Pkt& p, const std::string& ctx = "", const std::string& until = "") {
        a.c->send(p);
        return collect(a, ctx.empty() ? p.type : ctx, until);
    }

    std::vector<Pkt> collect(Account& a, const std::string& ctx, const std::string& until = "") {
        std::vector<Pkt> got;
        for (;;) {
            Pkt q = nextPkt(*a.c, 5000);
            if (q.type == "(nothing)") {
                ADD_FAILURE() << "no answer for " << ctx;
                return got;
            }
            got.push_back(q);
            if (!until.empty() ? q.type == until : ((q.type == "ok" || q.type == "error") && q.get("ctx") == ctx))
                return got;
        }
    }

    // The "ok" answer to `p` (failing the test otherwise) with everything before it.
    std::vector<Pkt> ok(Account& a, const Pkt& p, const std::string& ctx = "") {
        auto got = request(a, p, ctx);
        EXPECT_TRUE(!got.empty() && got.back().type == "ok") << p.type << ": " << (got.empty() ? "" : got.back().get("msg"));
        return got;
    }

    // The "error" answer to `p` (failing the test otherwise): its msg.
    std::string refused(Account& a, const Pkt& p, const std::string& ctx = "") {
        auto got = request(a, p, ctx);
        EXPECT_TRUE(!got.empty() && got.back().type == "error") << p.type;
        return got.empty() ? std::string() : got.back().get("msg");
    }

    // Packets arriving within `ms` of silence.
    std::vector<Pkt> drain(Account& a, int ms = 300) {
        std::vector<Pkt> got;
        while (auto q = a.c->recv(ms)) got.push_back(*q);
        return got;
    }

    // Waits up to 5 s for a packet of `type` carrying a record of kind `k` with `key` = id.
    const Pkt::Record* waitFor(Account& a, std::vector<Pkt>& seen, const std::string& type, const std::string& k,
                               const std::string& key, int64_t id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (auto* r = findRec(seen, type, k, key, id)) return r;
            if (auto q = a.c->recv(200)) seen.push_back(*q);
        }
        return findRec(seen, type, k, key, id);
    }

    // A fresh sign-in on a new connection: its "ready".
    Pkt freshReady(const std::string& name) {
        auto c = greeted();
        c->send(loginPkt(name, kPassword));
        Pkt ok = nextPkt(*c);
        EXPECT_EQ(ok.type, "auth_ok") << ok.get("msg");
        Pkt ready = nextPkt(*c);
        EXPECT_EQ(ready.type, "ready");
        return ready;
    }

    int64_t createGuild(Account& a, const std::string& name) {
        auto got = ok(a, pkt("guild_create", {{"name", name}}));
        return toInt(got.back().get("gid"));
    }

    std::string inviteCode(Account& a, int64_t gid) {
        auto got = request(a, pkt("invite_create", {{"gid", std::to_string(gid)}}), "", "invite");
        EXPECT_EQ(got.back().type, "invite");
        return got.back().get("code");
    }

    void join(Account& a, const std::string& code) { ok(a, pkt("guild_join", {{"code", code}})); }

    // The channel of `type` named `name` in a packet's records.
    static int64_t channelNamed(const Pkt& p, const std::string& name) {
        for (const auto& r : p.records)
            if (recordGet(r, "k") == "c" && recordGet(r, "name") == name) return toInt(recordGet(r, "cid"));
        return 0;
    }

    // Every row of the tables a community request may change, as text.
    std::string dbSnapshot() {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2((data() + "/parlenza.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string out;
        for (const char* table : {"users", "guilds", "roles", "channels", "channel_roles", "members", "member_roles",
                                  "bans", "invites", "relations", "dms", "read_marks"}) {
            out += std::string("== ") + table + "\n";
            sqlite3_stmt* st = nullptr;
            const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1, 2";
            if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                ADD_FAILURE() << sqlite3_errmsg(h);
                continue;
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* v = sqlite3_column_text(st, i);
                    out += v ? reinterpret_cast<const char*>(v) : "NULL";
                    out += '|';
                }
                out += '\n';
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return out;
    }

    // Runs SQL on the database while the server runs (for what no request can do, such as
    // making an account a founder).
    void dbExec(const std::string& sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data() + "/parlenza.db").c_str(), &h), SQLITE_OK);
        sqlite3_busy_timeout(h, 2000);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
    }
};
