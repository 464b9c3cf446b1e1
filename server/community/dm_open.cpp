// Opening the direct-message channel with a user: the existing one, or a new one. Both
// sides get the channel (and each other's user record) before the "ok".
#include "server/community/dms.h"
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/model.h"
#include "server/community/records.h"
#include "server/community/relations.h"
#include "server/community/request.h"

namespace {

// Sends the viewer a "sync" with the peer's user record and the conversation record. That record
// carries the last message id and the viewer's read mark, 0 when there is none. Nothing is sent
// when the peer is gone.
void sendDm(Server& s, int64_t viewer, int64_t peer, int64_t cid) {
    auto u = userById(s.accounts.db, peer);
    if (!u) return;
    const auto marks = readMarks(s.accounts.db, viewer);
    auto mark = marks.find(cid);
    int64_t last = 0;
    // last stays 0 if the channel isn't among the viewer's conversations.
    for (const DmRow& d : dmsOf(s.accounts.db, viewer))
        if (d.cid == cid) last = d.last;
    Pkt p("sync");
    p.records.push_back(userRecord(*u, isOnline(s, peer)));
    p.records.push_back(dmRecord(cid, peer, last, mark == marks.end() ? 0 : mark->second));
    sendToUser(s, viewer, p);
}

}  // namespace

void onDmOpen(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    auto peer = idField(p, "uid");
    if (!peer || !userById(db, *peer)) return sendError(s, c, p.type, kNoUser);
    if (*peer == me->id) return sendError(s, c, p.type, "You can't message yourself.");
    // The flag is required, and it is only echoed back in the "ok" as "1" or "0".
    auto call = flagField(p, "call");
    if (!call) return sendError(s, c, p.type, "Say whether to start a call.");
    auto existing = dmBetween(db, me->id, *peer);
    // Blocking in either direction refuses even an existing conversation.
    if (blockedEitherWay(db, me->id, *peer))
        return sendError(s, c, p.type, "You can't message this user.");
    const int64_t cid = existing ? *existing : createDm(db, me->id, *peer);
    if (!cid) return sendError(s, c, p.type, kServerFailed);
    sendDm(s, me->id, *peer, cid);
    // The peer already knows an existing conversation, so only a new one is pushed to their side.
    if (!existing) sendDm(s, *peer, me->id, cid);
    sendOk(s, c, p.type, "", {{"cid", std::to_string(cid)}, {"call", *call ? "1" : "0"}});
}
