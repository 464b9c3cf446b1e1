// Packet handlers by type.
#include <string_view>
#include <unordered_map>

#include "server/server.h"

namespace {

using Handler = void (*)(Server&, Conn&, const Pkt&);

void onPing(Server& s, Conn& c, const Pkt&) { sendPkt(s, c, Pkt("pong")); }

void onHello(Server& s, Conn& c, const Pkt&) {
    Pkt ok("hello_ok");
    ok.set("mail", "1").set("gifs", "0");
    sendPkt(s, c, ok);
}

const std::unordered_map<std::string_view, Handler>& handlers() {
    static const std::unordered_map<std::string_view, Handler> table = {
        {"ping", onPing},
        {"hello", onHello},
    };
    return table;
}

}  // namespace

void handlePacket(Server& s, Conn& c, const Pkt& p) {
    auto it = handlers().find(p.type);
    if (it != handlers().end()) {
        it->second(s, c, p);
        return;
    }
    Pkt err("error");
    err.set("ctx", p.type).set("msg", "That isn't supported by this server yet.");
    sendPkt(s, c, err);
}
