// A second client for the end-to-end tests, driven by the test script.
//   e2e_driver logout-all PORT USERNAME PASSWORD
//       signs in and signs out every session of the account, so the client under test is told
//       it was signed out.
//   e2e_driver session PORT MAIL_DIR
//       a scriptable client: one command per line on stdin, one answer line on stdout:
//         register NAME PASSWORD       account made, verified with the mailed code, signed in
//         login NAME PASSWORD          signed in
//         join CODE                    "ok GID" or "error MESSAGE"
//         presence STATUS [CUSTOM...]  status and custom text
//         member GID NAME              "yes" when NAME is a member of server GID (a fresh
//                                      "ready" snapshot is asked for), else "no"
//         user NAME                    "STATUS CUSTOM" of that user as this client sees them
//         disconnect                   the connection closes (presence goes offline)
//         server NAME                  "ok GID": a new server owned by this account
//         invite GID                   "ok CODE"
//         avatar FILE                  the picture uploaded and set as this account's avatar
//         icon GID FILE                the picture uploaded and set as the server's icon
//         channel GID NAME             "ok CID" of the server's channel called NAME
//         text GID NAME                "ok CID": a new text channel of the server
//         send CID TEXT                "ok MID" once the server echoed the message
//         reply CID MID TEXT           the same, as a reply to message MID
//         flood CID N                  "message 1" … "message N", each waited for; "ok LAST_MID"
//         edit MID TEXT                "ok" once the changed message came back
//         delete MID                   "ok" once the deletion came back
//         typing CID                   "ok" once the server has taken the typing notice
//         history CID                  "ok IDS ACK": the ids of the newest page (comma-separated,
//                                      "-" for none) and this account's read mark in CID as the
//                                      server last reported it in the channel's record
//         quit
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "base/text.h"
#include "tests/support/account_steps.h"
#include "tests/support/tls_client.h"

namespace {

bool greet(TlsClient& c, int port) {
    if (!c.connect(port)) {
        std::fprintf(stderr, "cannot connect: %s\n", c.error.c_str());
        return false;
    }
    c.send(pkt("hello", {{"client", "Parlenza/e2e"}, {"ver", "9"}}));
    return nextPkt(c).type == "hello_ok";
}

// The scriptable client: what it has been told of users and members, and the commands.
struct Session {
    int port = 0;
    std::string mailDir, name, password;
    TlsClient c;
    bool connected = false;
    std::map<std::string, std::map<std::string, std::string>> users;  // name -> fields, from "u" records
    std::map<std::string, std::set<std::string>> members;             // gid -> uids, from "m" records
    std::map<std::string, std::map<std::string, std::string>> channels;  // cid -> fields, from "c" records
    std::string uid;                                                   // the signed-in account's
    int64_t lastNonce = 0;

    void note(const Pkt& p) {
        if (p.type == "auth_ok") uid = p.get("uid");
        for (const auto& r : p.records) {
            const std::string& kind = recordGet(r, "k");
            if (kind == "u" && !recordGet(r, "name").empty()) users[recordGet(r, "name")] = {r.begin(), r.end()};
            if (kind == "m" && p.type != "remove") members[recordGet(r, "gid")].insert(recordGet(r, "uid"));
            if (kind == "c" && p.type != "remove") channels[recordGet(r, "cid")] = {r.begin(), r.end()};
        }
    }
    // A nonce as the client makes one: the clock in milliseconds, strictly increasing.
    std::string nonce() {
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        lastNonce = std::max(now, lastNonce + 1);
        return std::to_string(lastNonce);
    }
    // Sends a message and waits for its echo: "ok MID" or "error MESSAGE".
    std::string sendMessage(const std::string& cid, const std::string& text, const std::string& reply = "") {
        Pkt p = pkt("msg_send", {{"cid", cid}, {"content", text}, {"nonce", nonce()}});
        if (!reply.empty()) p.set("reply", reply);
        c.send(p);
        const std::string_view trimmedText = trimSpace(text);
        for (;;) {
            const Pkt q = nextPkt(c);
            note(q);
            if (q.type == "msg" && q.get("cid") == cid && q.get("uid") == uid && q.get("content") == trimmedText)
                return "ok " + q.get("mid");
            if ((q.type == "error" && q.get("ctx") == "msg_send") || q.type == "(nothing)") return "error " + q.get("msg");
        }
    }
    // Waits for a packet of `type` whose "mid" is `mid`, or an "error" under `ctx`.
    std::string awaitChange(const char* type, const std::string& mid, const char* ctx) {
        for (;;) {
            const Pkt q = nextPkt(c);
            note(q);
            if (q.type == type && q.get("mid") == mid) return "ok";
            if ((q.type == "error" && q.get("ctx") == ctx) || q.type == "(nothing)") return "error " + q.get("msg");
        }
    }
    Pkt until(const std::string& type, int timeoutMs = 15000) {
        for (;;) {
            Pkt p = nextPkt(c, timeoutMs);
            note(p);
            if (p.type == type || p.type == "error" || p.type == "(nothing)") return p;
        }
    }
    // Uploads a picture file as a blob of `kind`; its file id, or empty on failure.
    std::string upload(const std::string& path, int kind, const std::string& name) {
        std::ifstream f(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (bytes.empty()) return {};
        c.send(pkt("upload_begin", {{"name", name}, {"size", std::to_string(bytes.size())},
                                    {"kind", std::to_string(kind)}, {"key", "s1"}}));
        const Pkt ready = until("upload_ready");
        if (ready.type != "upload_ready") return {};
        c.send(pkt("upload_chunk", {{"fid", ready.get("fid")}, {"d", bytes}}));
        return until("upload_done").type == "upload_done" ? ready.get("fid") : std::string();
    }
    // The "ok" of `ctx` as "ok" (with the answer's `field` when one is named), or "error MESSAGE".
    std::string answer(const char* ctx, const char* field = nullptr) {
        for (;;) {
            const Pkt p = nextPkt(c);
            note(p);
            if (p.type == "ok" && p.get("ctx") == ctx) return field ? "ok " + p.get(field) : "ok";
            if (p.type == "error" || p.type == "(nothing)") return "error " + p.get("msg");
        }
    }
    bool signIn() {
        c.send(loginPkt(name, password));
        const Pkt p = until("auth_ok");
        if (p.type != "auth_ok") return false;
        until("ready");
        return true;
    }
    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "register") {
            in >> name >> password;
            if (!connected && !(connected = greet(c, port))) return "error no connection";
            c.send(registerPkt(name, name + "@example.net", password));
            Pkt p = until("need_verify");
            if (p.type != "need_verify") return "error " + p.get("msg");
            MailBox mail{mailDir, {}};
            std::string code;
            for (int i = 0; i < 100 && code.empty(); ++i) {
                code = codeIn(mail.next(name + "@example.net"));
                if (code.empty()) nextPkt(c, 100);
            }
            c.send(pkt("verify_email", {{"ticket", p.get("ticket")}, {"code", code}}));
            p = until("auth_ok");
            if (p.type != "auth_ok") return "error " + p.get("msg");
            until("ready");
            return "ok";
        }
        if (cmd == "login") {
            in >> name >> password;
            if (!connected && !(connected = greet(c, port))) return "error no connection";
            return signIn() ? "ok" : "error sign-in failed";
        }
        if (!connected) return "error not connected";
        if (cmd == "join") {
            std::string code;
            in >> code;
            c.send(pkt("guild_join", {{"code", code}}));
            return answer("guild_join", "gid");
        }
        if (cmd == "presence") {
            std::string status, custom;
            in >> status;
            std::getline(in, custom);
            if (!custom.empty() && custom[0] == ' ') custom.erase(0, 1);
            c.send(pkt("presence", {{"status", status}, {"custom", custom}}));
            nextPkt(c, 300);
            return "ok";
        }
        if (cmd == "member") {
            std::string gid, who;
            in >> gid >> who;
            // A fresh snapshot: reconnect and sign in again.
            c.close();
            members.clear();
            connected = greet(c, port) && signIn();
            if (!connected) return "error reconnect failed";
            const auto u = users.find(who);
            return u != users.end() && members[gid].count(u->second["uid"]) ? "yes" : "no";
        }
        if (cmd == "user") {
            std::string who;
            in >> who;
            while (true) {  // take what has arrived meanwhile
                const Pkt p = nextPkt(c, 200);
                if (p.type == "(nothing)") break;
                note(p);
            }
            auto it = users.find(who);
            if (it == users.end()) return "unknown";
            return it->second["status"] + " " + it->second["custom"];
        }
        if (cmd == "server") {
            std::string serverName;
            std::getline(in >> std::ws, serverName);
            c.send(pkt("guild_create", {{"name", serverName}}));
            return answer("guild_create", "gid");
        }
        if (cmd == "invite") {
            std::string gid;
            in >> gid;
            c.send(pkt("invite_create", {{"gid", gid}}));
            const Pkt p = until("invite");
            return p.type == "invite" ? "ok " + p.get("code") : "error " + p.get("msg");
        }
        if (cmd == "avatar") {
            std::string path;
            in >> path;
            const bool gif = path.size() > 4 && path.substr(path.size() - 4) == ".gif";
            const std::string fid = upload(path, 1, gif ? "avatar.gif" : "avatar.png");
            if (fid.empty()) return "error upload failed";
            c.send(pkt("set_avatar", {{"fid", fid}}));
            return answer("set_avatar");
        }
        if (cmd == "icon") {
            std::string gid, path;
            in >> gid >> path;
            const std::string fid = upload(path, 2, "icon.png");
            if (fid.empty()) return "error upload failed";
            c.send(pkt("guild_update", {{"gid", gid}, {"name", "Pictures"}, {"desc", ""}, {"icon", fid}}));
            return answer("guild_update");
        }
        if (cmd == "channel") {
            std::string gid, channelName;
            in >> gid >> channelName;
            while (true) {  // take what has arrived meanwhile
                const Pkt p = nextPkt(c, 200);
                if (p.type == "(nothing)") break;
                note(p);
            }
            for (const auto& [cid, fields] : channels)
                if (fields.count("gid") && fields.at("gid") == gid && fields.count("name") && fields.at("name") == channelName)
                    return "ok " + cid;
            return "error no channel " + channelName;
        }
        if (cmd == "text") {
            std::string gid, channelName;
            in >> gid >> channelName;
            c.send(pkt("channel_create", {{"gid", gid}, {"name", channelName}, {"type", "text"}, {"parent", "0"}}));
            return answer("channel_create", "cid");
        }
        if (cmd == "send" || cmd == "reply") {
            std::string cid, mid, text;
            in >> cid;
            if (cmd == "reply") in >> mid;
            std::getline(in >> std::ws, text);
            return sendMessage(cid, text, mid);
        }
        if (cmd == "flood") {
            std::string cid;
            int n = 0;
            in >> cid >> n;
            std::string last = "error nothing sent";
            for (int i = 1; i <= n; ++i) {
                last = sendMessage(cid, "message " + std::to_string(i));
                if (last.rfind("ok", 0) != 0) break;
            }
            return last;
        }
        if (cmd == "edit") {
            std::string mid, text;
            in >> mid;
            std::getline(in >> std::ws, text);
            c.send(pkt("msg_edit", {{"mid", mid}, {"content", text}}));
            return awaitChange("msg_update", mid, "msg_edit");
        }
        if (cmd == "delete") {
            std::string mid;
            in >> mid;
            c.send(pkt("msg_delete", {{"mid", mid}}));
            return awaitChange("msg_del", mid, "msg_delete");
        }
        if (cmd == "typing") {
            std::string cid;
            in >> cid;
            c.send(pkt("typing", {{"cid", cid}}));
            c.send(Pkt("ping"));
            for (;;) {
                const Pkt q = nextPkt(c);
                note(q);
                if (q.type == "pong") return "ok";
                if ((q.type == "error" && q.get("ctx") == "typing") || q.type == "(nothing)") return "error " + q.get("msg");
            }
        }
        if (cmd == "history") {
            std::string cid;
            in >> cid;
            c.send(pkt("history", {{"cid", cid}}));
            for (;;) {
                const Pkt q = nextPkt(c);
                note(q);
                if ((q.type == "error" && q.get("ctx") == "history") || q.type == "(nothing)") return "error " + q.get("msg");
                if (q.type != "history" || q.get("cid") != cid) continue;
                std::string ids;
                for (size_t i = 1; i < q.records.size(); ++i) ids += (ids.empty() ? "" : ",") + recordGet(q.records[i], "mid");
                const auto ch = channels.find(cid);
                const std::string ack = ch != channels.end() && ch->second.count("ack") ? ch->second.at("ack") : "0";
                return "ok " + (ids.empty() ? std::string("-") : ids) + " " + ack;
            }
        }
        if (cmd == "disconnect") {
            c.close();
            connected = false;
            return "ok";
        }
        return "error unknown command " + cmd;
    }
};

int logoutAll(int port, const char* name, const char* password) {
    TlsClient c;
    if (!greet(c, port)) return 1;
    c.send(loginPkt(name, password));
    for (;;) {
        const Pkt p = nextPkt(c);
        if (p.type == "auth_ok") break;
        if (p.type == "(nothing)" || p.type == "error") {
            std::fprintf(stderr, "sign-in failed: %s %s\n", p.type.c_str(), p.get("msg").c_str());
            return 1;
        }
    }
    c.send(pkt("logout", {{"all", "1"}}));
    c.waitClosed(1000);
    std::printf("signed out every session of %s\n", name);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "logout-all" && argc == 5) return logoutAll(std::atoi(argv[2]), argv[3], argv[4]);
    if (mode == "session" && argc == 4) {
        Session s;
        s.port = std::atoi(argv[2]);
        s.mailDir = argv[3];
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "quit") break;
            std::cout << s.run(line) << std::endl;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: %s logout-all PORT USERNAME PASSWORD | session PORT MAIL_DIR\n", argv[0]);
    return 2;
}
